// The engine: scene objects, behaviours, scenes from data, timed sequences,
// tweens, input routing and the frame's draw list, over a Backend (SDL2 in
// the game, NullBackend in tests and headless runs).
//
// One frame, RunFrame(dt), in this order:
//   1. work posted to MainThreadQueue::Main() (service callbacks)
//   2. a pending scene load: the old scene's objects (all but the kept ones)
//      are destroyed, the new scene is built and its behaviours get Awake
//   3. input: the backend's events since the last frame, then those handed
//      to HandleEvent, turned into pointer hooks, button clicks, the back key
//      flag and focus hooks
//   4. Start for behaviours not started yet (active objects), then Update
//   5. keyboard focus: keys no behaviour took in 3 or 4 move the focus ring
//      (Tab, the arrows) or press the focused button (Return, Space)
//   6. timed sequences whose waits are over
//   7. tweens and particles
//   8. deferred structural changes: objects destroyed during the frame go
//      now (OnDestroy, then their sequences and tweens end)
//   9. layout: grid layouts place their children
//  10. the draw list is built and handed to backend.Present
//  11. screenshots asked for during the frame are written from that picture
//
// Lifecycle of a behaviour: created with its object -> fields set from the
// scene file -> Awake (all objects of the file, in file order) -> Start (first
// frame with the object active) -> Update every frame while active, pointer
// and focus hooks as events come -> OnDestroy when its object is destroyed or
// its scene unloaded. A failure (exception) in any hook, operation, callback
// or sequence is caught here, logged with the object and operation names,
// and the frame goes on.
//
// Time: sequences and tweens run on the engine's frame time, the sum of the
// dt values given to RunFrame. Dates (day of year, played time) come from the
// Clock given at construction, which the engine also installs for game code
// as engine::GetClock().
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Backend.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Components.h"
#include "platform/engine/DrawList.h"
#include "platform/engine/Guarded.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectHandle.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Task.h"
#include "platform/engine/Tween.h"

namespace vemo::engine {

struct Prototype;
class SceneLoader;

class Scheduler {
public:
    SequenceId Start(ObjectHandle owner, Task task, double now);
    void Stop(SequenceId id);
    SequenceState* StateOf(SequenceId id);
    // Resumes what is due; `alive` says whether an owner still lives.
    template <class Alive, class Fail>
    void Step(double now, uint64_t frame, Alive alive, Fail fail);
    // Ends the sequences of dead owners and stopped ones.
    void Sweep(const std::function<bool(ObjectHandle)>& alive);
    void Clear();
    size_t Count() const { return entries_.size(); }
    bool AnyNextFrame() const;
    double NextWake() const;  // infinity when none waits on time

    uint64_t frame = 0;

private:
    struct Entry {
        SequenceId id;
        ObjectHandle owner;
        std::unique_ptr<SequenceState> state;
        Task::Handle root;
        uint64_t suspendFrame = 0;
        bool stopped = false;
    };
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

class TweenSystem {
public:
    TweenId Add(ObjectHandle owner, TweenValue from, TweenValue to, double seconds, Ease ease);
    TweenRecord* Find(TweenId id);
    void Cancel(TweenId id);
    template <class Alive, class Fail>
    void Step(double dt, Alive alive, Fail fail);
    void Sweep(const std::function<bool(ObjectHandle)>& alive);
    void Clear() { tweens_.clear(); }
    size_t Count() const { return tweens_.size(); }

private:
    std::vector<TweenRecord> tweens_;
    uint64_t nextId_ = 1;
};

class Engine {
public:
    Engine(Backend& backend, Clock& clock);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- Behaviour types -------------------------------------------------
    template <class T>
    void Register(const std::string& typeName);
    const BehaviourTypeInfo* FindType(std::string_view typeName) const;
    const std::map<std::string, BehaviourTypeInfo, std::less<>>& Types() const { return types_; }

    // ---- Scenes ------------------------------------------------------------
    // Replaces the active scene at the start of the next frame. False (and a
    // log line) when content/scenes/<name>.json does not exist; a scene file
    // that fails to build is logged and the current scene stays.
    bool LoadScene(std::string_view name);
    const std::string& ActiveSceneName() const { return activeScene_; }
    bool SceneLoadPending() const { return !pendingScene_.empty(); }
    // The game is ending: a scene load asked for from now on (or waiting
    // for the next frame) is dropped, since no frame will ever show it.
    void BeginLeaving() {
        leaving_ = true;
        pendingScene_.clear();
    }
    bool Leaving() const { return leaving_; }
    // The error of the last scene load that failed, or empty.
    const std::string& LastLoadError() const { return lastLoadError_; }

    // ---- The frame ---------------------------------------------------------
    void RunFrame(double dt);
    // Queues an event for the next frame's input step (scripts, tests); the
    // backend's own events are polled by RunFrame itself.
    void HandleEvent(const InputEvent& event);
    uint64_t FrameCount() const { return frame_; }
    double Time() const { return time_; }
    // Something moves on its own (tweens, particles, sequences waiting for the
    // next frame, a pending load or posted work); when false an idle game can
    // sleep for SecondsUntilNextWake() or until an event.
    bool IsAnimating() const;
    double SecondsUntilNextWake() const;
    // Grid layouts place their children now rather than at the frame's
    // layout step (scene loads and instantiation do this by themselves).
    void LayoutNow() { Layout(); }
    // The last draw list handed to the backend.
    const DrawList& LastFrame() const { return frameList_; }

    // ---- Objects -----------------------------------------------------------
    // By name: the active scene and the kept objects, inactive ones too, the
    // first in hierarchy order; "Menu/Hint" finds the child "Hint" of the
    // object "Menu".
    SceneObject Find(std::string_view name) const;
    SceneObject FindWithTag(std::string_view tag) const;
    std::vector<SceneObject> FindAllWithTag(std::string_view tag) const;
    // A template ("Prefebs/Block") built as a new root (or under `parent`,
    // at the template's anchored position); null, with a log line, when the
    // template is missing or broken.
    SceneObject Instantiate(std::string_view templatePath, SceneObject parent = {});
    SceneObject CreateObject(std::string name, SceneObject parent = {});
    std::vector<SceneObject> Roots() const;
    bool IsAlive(ObjectHandle handle) const;
    // The first camera in the scene (or a kept one); null when there is none.
    SceneObject MainCamera() const;
    // The topmost active object with a collider on `layer` that contains the
    // world point; null when none.
    SceneObject OverlapPoint(Vector2 world, std::string_view layer) const;
    // Runs `operation` on every behaviour of `target` that has it.
    int Send(SceneObject target, std::string_view operation,
             const OperationArgument& argument = {});

    // ---- Sequences and tweens ----------------------------------------------
    SequenceId StartSequence(SceneObject owner, Task task);
    void StopSequence(SequenceId id);
    template <class T>
    TweenRef<T> Tween(SceneObject owner, T from, T to, double seconds, Ease ease = Ease::Linear);
    void CancelTween(TweenId id);
    size_t SequenceCount() const { return scheduler_.Count(); }
    size_t TweenCount() const { return tweens_.Count(); }

    // ---- Input -------------------------------------------------------------
    static constexpr float DragThreshold = 10;  // canvas pixels before a drag begins
    // How far one wheel notch scrolls a list, canvas pixels.
    static constexpr float WheelStep = 120;
    // The back key (Escape, a phone's back key) went down in this frame.
    bool BackKeyDown() const { return backKeyDown_; }
    // A behaviour that answered the back key itself (a carried block put
    // back) keeps it from the screen's back-key handler later in the frame.
    void ConsumeBackKey() { backKeyDown_ = false; }
    // Keys that went down in this frame, in order. A behaviour that acts on
    // one takes it, so that the focus navigator (which runs after every
    // Update) leaves it alone; TakeKey is true when the key was there.
    bool TakeKey(const KeyPress& press);
    bool KeyDown(const KeyPress& press) const;

    // ---- Typed text ----------------------------------------------------------
    // While an object owns the keyboard for typing (a name field), what is
    // typed goes to it alone, in order: the text, Backspace, Return (submit)
    // and Escape (cancel). Those frames have no keys and no back key for
    // anyone else, so typing an "r" resets no board and Escape opens no
    // exit dialog. The owner gives it back, or loses it when destroyed.
    struct TextEdit {
        enum class Kind : uint8_t { Insert, Erase, Submit, Cancel };
        Kind kind = Kind::Insert;
        std::string text;  // Insert
    };
    void StartTextInput(SceneObject owner);
    void StopTextInput(SceneObject owner);
    bool OwnsTextInput(SceneObject owner) const;
    // This frame's edits for the owner (empty for anyone else).
    const std::vector<TextEdit>& TextEdits() const { return textEdits_; }

    // ---- Keyboard focus ------------------------------------------------------
    // Tab and Shift+Tab walk the focus through the enabled buttons a press
    // could reach (reading order), the arrows move it to the nearest one in
    // their direction, and Return or Space press the focused button. A
    // screen may put objects of its own before the buttons (the play
    // screen's blocks): `owner` provides them while it lives.
    SceneObject Focused() const { return SceneObject(const_cast<Engine*>(this), focused_); }
    void SetFocused(SceneObject object);
    void SetFocusLeaders(SceneObject owner, std::function<std::vector<SceneObject>()> leaders);
    // The ring shows once a key has moved the focus; a pointer press hides it.
    bool FocusRingShown() const { return focusRing_ && IsAlive(focused_); }
    void ShowFocusRing(bool shown) { focusRing_ = shown; }
    // The focus order as it stands: the leaders, then the reachable buttons.
    std::vector<SceneObject> FocusOrder() const;
    // Runs a button's click as a press and release on it would, if it is
    // enabled and a press could reach it; false otherwise.
    bool Click(SceneObject button);
    bool HasFocus() const { return hasFocus_; }
    // Tells every active behaviour at once that the focus went or came back,
    // as the focus events of a frame do (nothing when it is already so).
    void SetFocus(bool focus);
    // The object a press at this canvas point would reach (hit-testing only).
    SceneObject HitTest(Vector2 canvas) const;
    // The buttons a player sees (active, enabled, sized, drawn with some
    // alpha) that a press at their own centre would not reach because
    // something else takes it there or their group takes no input: a layout
    // fault wherever it shows. Only buttons at or under `within`, when given.
    std::vector<SceneObject> HiddenButtons(SceneObject within = {}) const;

    // ---- The system --------------------------------------------------------
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetScreenSleep(bool allowed);
    bool ScreenSleepAllowed() const { return screenSleep_; }
    // Kept for the back end; the engine itself always routes one pointer
    // (a second finger's press during a touch is ignored).
    void SetMultiTouch(bool enabled) { multiTouch_ = enabled; }
    bool MultiTouchEnabled() const { return multiTouch_; }
    // Where persistent files go (store, screenshots, logs); the app sets it.
    void SetDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }
    const std::filesystem::path& DataFolder() const { return dataFolder_; }
    // Writes a PNG of the screen in the data folder. Asked for during a frame
    // (by game code), it captures that frame once drawn, so it shows what the
    // frame changed, and returns true when the name is acceptable; outside a
    // frame it writes the last frame at once and says whether that worked.
    bool SaveScreenshot(const std::string& fileName);
    bool OpenUrl(const std::string& url) { return backend_.OpenUrl(url); }
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    std::string SystemLanguage() const { return backend_.SystemLanguage(); }
    bool NetworkReachable() const { return backend_.NetworkReachable(); }
    engine::Random& Random() { return random_; }
    engine::Clock& GetClock() const { return clock_; }
    Backend& GetBackend() const { return backend_; }

    // Every object of the active scene and the kept ones: name, active flags,
    // canvas rectangle (x, y, width, height; top-left origin, y down) and the
    // state of their images, texts, groups and buttons, as a tree.
    nlohmann::json DumpActiveScene() const;

    // ---- Content -----------------------------------------------------------
    // Parses a scene or template file, checking every name in it; throws
    // ContentError naming the file and the path inside it.
    std::shared_ptr<const Prototype> ParseScene(std::string_view sceneName);
    std::shared_ptr<const Prototype> ParseTemplate(std::string_view templatePath);
    // Parsed files are kept; this drops them so the next load reads the files again.
    void ForgetParsedContent();

private:
    friend class SceneObject;
    friend class Behaviour;
    friend class AudioSource;
    friend class SceneLoader;

    static constexpr uint32_t None = UINT32_MAX;

    struct Record {
        uint32_t generation = 1;
        bool used = false;
        bool dying = false;
        bool kept = false;
        bool active = true;
        int order = 0;  // roots only: higher draws later
        std::string name, tag;
        uint32_t parent = None;
        std::vector<uint32_t> children;
        Vector3 anchored{0, 0, 0};
        Vector2 size{100, 100};
        Vector3 scale{1, 1, 1};
        float rotation = 0;
        std::unique_ptr<Image> image;
        std::unique_ptr<Text> text;
        std::unique_ptr<UIGroup> group;
        std::unique_ptr<Button> button;
        std::unique_ptr<GridLayout> grid;
        std::unique_ptr<Camera> camera;
        std::unique_ptr<BoxCollider> collider;
        std::unique_ptr<ParticleSystem> particles;
        std::unique_ptr<AudioSource> audio;
        std::unique_ptr<ScrollView> scroll;
        std::vector<Behaviour*> behaviours;
        std::vector<std::unique_ptr<Behaviour>> owned;
    };

    // A 2-D affine map from an object's local canvas units (y up) to canvas
    // units with y up (origin top-left).
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
        Affine Then(const Affine& local) const;  // this * local
        bool Invert(Affine& out) const;
    };

    Record* Get(ObjectHandle h);
    const Record* Get(ObjectHandle h) const;
    Record* GetIndex(uint32_t index) { return slots_[index].get(); }
    const Record* GetIndex(uint32_t index) const { return slots_[index].get(); }
    ObjectHandle HandleOf(uint32_t index) const { return {index, slots_[index]->generation}; }
    SceneObject ObjectOf(uint32_t index) const {
        return SceneObject(const_cast<Engine*>(this), HandleOf(index));
    }
    uint32_t NewRecord(std::string name, uint32_t parent);
    // The slot of a new object's parent (None: a root); false, logged, when
    // the parent given is destroyed or being destroyed.
    bool ParentIndex(SceneObject parent, std::string_view what, uint32_t& index) const;
    void Attach(uint32_t index, uint32_t parent, size_t position = SIZE_MAX);
    void Detach(uint32_t index);
    std::vector<uint32_t>& SiblingsOf(uint32_t index);
    void Rename(uint32_t index, std::string name);
    bool ActiveInHierarchy(uint32_t index) const;
    Affine LocalAffine(const Record& r) const;
    Affine WorldAffine(uint32_t index) const;
    float WorldZ(uint32_t index) const;
    void MarkDying(uint32_t index);
    void DestroyNow(uint32_t index);
    void FreeRecord(uint32_t index);
    void DestroySceneObjects();
    void SweepDestroyed();
    Behaviour* AddBehaviour(uint32_t index, const BehaviourTypeInfo& type);
    // Runs a behaviour's hook through Guarded, named "WHAT of OBJECT" only
    // when it fails (a hook run every frame makes no string and no
    // std::function: nothing is allocated).
    template <class Call>
    void Guard(const Behaviour* b, std::string_view what, Call&& call) {
        Guarded(std::forward<Call>(call), [&] { return std::string(what) + " of " + Describe(b); });
    }
    std::string Describe(const Behaviour* b) const;
    void SequenceFailed(ObjectHandle owner, std::exception_ptr error);

    std::vector<uint32_t> BuildPrototype(const Prototype& proto, uint32_t parent);
    // Throws ContentError when a behaviour of `proto` needs a type that
    // neither `proto` nor the objects that stay (kept ones on a scene switch,
    // all live ones otherwise) carry.
    void CheckNeeds(const Prototype& proto, bool sceneSwitch) const;
    void SwitchScene();
    void ProcessInput();
    void DeliverPointer(const InputEvent& e);
    // The nearest object, from `hit` up through its ancestors, that takes
    // pointer events.
    ObjectHandle PointerHandlerOf(SceneObject hit) const;
    void RunClick(uint32_t index);
    bool Reachable(uint32_t index) const;
    void StepFocus();
    // Scrolls the scroll view under the pointer, if any.
    void DeliverWheel(const InputEvent& e);
    // Takes an event for the text input owner; false when it is not typing.
    bool TypedEdit(const InputEvent& e);
    void RunHooks(float dt);
    void StepParticles(float dt);
    void Layout();
    void LayoutNode(uint32_t index);
    void BuildDrawList();
    struct Clip {
        bool on = false;
        CanvasRect rect;
    };
    void DrawNode(uint32_t index, const Affine& parent, float alpha, Clip clip);
    void HitNode(uint32_t index, const Affine& parent, Vector2 point, bool& found,
                 uint32_t& hit) const;
    static Clip Narrow(Clip clip, const CanvasRect& rect);
    void OverlapNode(uint32_t index, const Affine& parent, Vector2 point, int layerBit,
                     uint32_t& hit) const;
    // Roots in drawing order (by "order", then sibling order), in a buffer
    // reused by the next call; SortedRoots is a copy that callbacks may outlive.
    const std::vector<uint32_t>& RootsInOrder() const;
    uint32_t FirstCamera(uint32_t index) const;  // depth first, active ones; None if none
    void ScrollBy(uint32_t index, Vector2 canvasDelta);
    void Traverse(uint32_t index, bool includeInactive,
                  const std::function<void(uint32_t)>& visit) const;
    std::vector<uint32_t> SortedRoots() const;
    nlohmann::json DumpNode(uint32_t index) const;
    int LayerBit(std::string_view layer);
    // The voice playing the clip, or -1 when it cannot play.
    VoiceId PlayAudio(const std::string& clip, float volume, bool loop);
    SoundId Sound(const std::string& clip);

    Backend& backend_;
    Clock& clock_;
    Clock* previousClock_ = nullptr;
    std::map<std::string, BehaviourTypeInfo, std::less<>> types_;

    std::vector<std::unique_ptr<Record>> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> roots_;
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<uint32_t>, StringHash, std::equal_to<>> names_;
    std::vector<Behaviour*> behaviours_;  // every live behaviour, in creation order
    std::vector<uint32_t> pendingDestroy_;
    bool sweepNeeded_ = false;

    Scheduler scheduler_;
    TweenSystem tweens_;
    engine::Random random_;
    std::unique_ptr<SceneLoader> loader_;
    std::map<std::string, int, std::less<>> layers_;
    std::map<std::string, SoundId, std::less<>> sounds_;

    std::string activeScene_;
    std::string pendingScene_;
    std::string lastLoadError_;

    std::vector<InputEvent> events_;
    std::vector<InputEvent> polled_;
    struct Pointer {
        bool down = false;
        bool dragging = false;
        ObjectHandle handler;
        ObjectHandle target;
        ObjectHandle scroll;  // a scroll view that took over the drag
        Vector2 pressPosition, position;
        PointerKind kind = PointerKind::Touch;
    } pointer_;
    bool backKeyDown_ = false;
    bool hasFocus_ = true;
    struct FrameKey {
        KeyPress press;
        bool taken = false;
    };
    std::vector<FrameKey> keys_;
    ObjectHandle textOwner_;
    std::vector<TextEdit> textEdits_;
    ObjectHandle focused_;
    ObjectHandle focusLeaderOwner_;
    std::function<std::vector<SceneObject>()> focusLeaders_;
    bool focusRing_ = false;

    bool inFrame_ = false;
    std::vector<std::filesystem::path> pendingShots_;
    DrawList frameList_;
    size_t drawCount_ = 0;
    mutable std::vector<uint32_t> queryRoots_;

    uint64_t frame_ = 0;
    double time_ = 0;
    int targetFrameRate_ = 60;
    bool screenSleep_ = true;
    bool multiTouch_ = false;
    bool quitRequested_ = false;
    bool leaving_ = false;
    std::filesystem::path dataFolder_;
};

// ---- Templates ---------------------------------------------------------------

template <class T>
void Engine::Register(const std::string& typeName) {
    BehaviourTypeInfo& info = types_[typeName];
    info = BehaviourTypeInfo{};
    info.name = typeName;
    info.typeId = &typeid(T);
    info.create = [] { return std::unique_ptr<Behaviour>(new T()); };
    if constexpr (requires(BehaviourType<T> & t) { T::Describe(t); }) {
        BehaviourType<T> type(info);
        T::Describe(type);
    }
}

template <class T>
TweenRef<T> Engine::Tween(SceneObject owner, T from, T to, double seconds, Ease ease) {
    return TweenRef<T>(&tweens_, tweens_.Add(owner.Handle(), TweenTraits<T>::Pack(from),
                                             TweenTraits<T>::Pack(to), seconds, ease));
}

template <class T>
TweenRef<T>& TweenRef<T>::OnStep(std::function<void(T)> step) {
    if (TweenRecord* r = system_->Find(id_)) {
        r->step = [step = std::move(step)](const TweenValue& v) {
            step(TweenTraits<T>::Unpack(v));
        };
    }
    return *this;
}

template <class T>
TweenRef<T>& TweenRef<T>::OnComplete(std::function<void()> complete) {
    if (TweenRecord* r = system_->Find(id_)) {
        r->complete = std::move(complete);
    }
    return *this;
}

template <class T>
TweenRef<T> Behaviour::Tween(T from, T to, double seconds, Ease ease) const {
    return engine_->Tween(Object(), from, to, seconds, ease);
}

template <class T>
T* SceneObject::GetBehaviour() const {
    if (!IsAlive()) {
        return nullptr;
    }
    for (Behaviour* b : Behaviours()) {
        if (auto* t = dynamic_cast<T*>(b)) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
T* SceneObject::AddBehaviour() const {
    if (!IsAlive()) {
        return nullptr;
    }
    for (const auto& [name, info] : engine_->Types()) {
        if (info.typeId != nullptr && *info.typeId == typeid(T)) {
            return static_cast<T*>(AddBehaviour(name));
        }
    }
    return nullptr;
}

}  // namespace vemo::engine
