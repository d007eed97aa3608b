/*
 * Runs the game's frame and what lives on it: coroutine sequences, tweens, behaviours, scene
 * switches and a JSON dump of the object tree. Sequences and tweens sit in vectors that game code
 * can grow while they are being walked, so the walks go by index, a stop or cancel just sets a
 * flag, and Sweep takes the entries out later. Before running an owner's code the steps ask an
 * alive callback, which Engine answers with IsAlive. RunFrame advances frame_ and time_ first,
 * because the scheduler, StartSequence and the wake-up queries measure against them. A scene load
 * is kept as a name and carried out by SwitchScene in a later RunFrame, so a hook does not lose
 * its own objects while it runs.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/ContentError.h"
#include "platform/engine/Guarded.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Services.h"

namespace vemo::engine {

// ---- Scheduler ---------------------------------------------------------------

SequenceId Scheduler::Start(ObjectHandle owner, Task task, double now) {
    Entry entry;
    entry.id = SequenceId{nextId_++};
    entry.owner = owner;
    entry.state = std::make_unique<SequenceState>();
    entry.state->scheduler = this;
    entry.state->time = now;
    entry.root = task.Release();
    // The promise and the entry share one heap-allocated state. Its address must hold while
    // entries_ reallocates, which is why it is not a plain member of Entry.
    entry.root.promise().state = entry.state.get();
    entry.state->leaf = entry.root;
    // Step compares this with the current frame to decide whether a next-frame wait is over, so
    // `frame` has to be up to date before Start is called.
    entry.suspendFrame = frame;
    entries_.push_back(std::move(entry));
    return entries_.back().id;
}

SequenceState* Scheduler::StateOf(SequenceId id) {
    for (Entry& e : entries_) {
        if (e.id == id) {
            return e.state.get();
        }
    }
    return nullptr;
}

// Marks the entry and leaves the coroutine frame intact, so a sequence can stop itself while it is
// running. Sweep destroys the frame later.
void Scheduler::Stop(SequenceId id) {
    for (Entry& e : entries_) {
        if (e.id == id) {
            e.stopped = true;
        }
    }
}

template <class Alive, class Fail>
void Scheduler::Step(double now, uint64_t currentFrame, Alive alive, Fail fail) {
    frame = currentFrame;
    // The count is fixed up front: sequences started during this pass have already run to their
    // first wait in StartSequence and are first looked at in the next Step.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        // Entries may grow while sequences run: reach them by index.
        if (entries_[i].stopped || entries_[i].state->done || !alive(entries_[i].owner)) {
            continue;
        }
        SequenceState* s = entries_[i].state.get();
        // One sequence may pass several short waits in a single frame. The cap ends a run of waits
        // that are due at once; the sequence then carries on in the next Step.
        for (int guard = 0; guard < 10000; ++guard) {
            bool due;
            if (s->nextFrame) {
                // Strictly less: a sequence that suspended in frame 7 is not due again in frame 7,
                // but is in frame 8. This is what makes a next-frame wait end the inner loop.
                due = entries_[i].suspendFrame < currentFrame;
                if (due) {
                    s->time = now;
                }
            } else {
                // The tolerance absorbs rounding in the summed frame time: ten steps of 0.1 add up
                // to slightly less than 1.0, and a wake time of 1.0 should still count as reached.
                due = s->wakeAt <= now + 1e-9;
                if (due) {
                    // For example, with wakeAt 1.00 and now 1.03 the sequence resumes believing it
                    // is 1.00, so late frames do not add up over a chain of waits.
                    s->time = s->wakeAt;  // leftover time carries into the next wait
                }
            }
            if (!due) {
                break;
            }
            // Cleared before resuming, because the resumed code sets it again if it waits for
            // another frame.
            s->nextFrame = false;
            s->leaf.resume();
            if (s->done) {
                if (s->error) {
                    fail(entries_[i].owner, s->error);
                }
                break;
            }
            // Goes through entries_[i] again rather than a reference kept from before resume,
            // since the resumed code may have started sequences and moved the vector.
            entries_[i].suspendFrame = currentFrame;
            // The resumed code may have stopped this sequence or destroyed its owner; no further
            // wait of it may run then, even one already due.
            if (entries_[i].stopped || !alive(entries_[i].owner)) {
                break;
            }
        }
    }
}

void Scheduler::Sweep(const std::function<bool(ObjectHandle)>& alive) {
    // Ended entries are moved out with their state, so each SequenceState outlives the coroutine
    // frame whose promise points to it.
    std::vector<Entry> ended;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->stopped || it->state->done || !alive(it->owner)) {
            ended.push_back(std::move(*it));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Destroying a frame runs the destructors of its locals; they may not
    // start or stop sequences, but keep the list consistent if they try.
    for (Entry& e : ended) {
        e.root.destroy();
    }
}

void Scheduler::Clear() {
    std::vector<Entry> all;
    // The list is emptied before any frame is destroyed, so destructors of coroutine locals do not
    // run while entries_ is being walked.
    all.swap(entries_);
    for (Entry& e : all) {
        e.root.destroy();
    }
}

bool Scheduler::AnyNextFrame() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return !e.state->done && e.state->nextFrame; });
}

// Sequences waiting for the next frame are left out, as their wakeAt says nothing about when they
// run; AnyNextFrame reports those.
double Scheduler::NextWake() const {
    double next = std::numeric_limits<double>::infinity();
    for (const Entry& e : entries_) {
        if (!e.state->done && !e.state->nextFrame) {
            next = std::min(next, e.state->wakeAt);
        }
    }
    return next;
}

// ---- Tweens ------------------------------------------------------------------

TweenId TweenSystem::Add(ObjectHandle owner, TweenValue from, TweenValue to, double seconds,
                         Ease ease) {
    TweenRecord r;
    r.id = TweenId{nextId_++};
    r.owner = owner;
    r.from = from;
    r.to = to;
    // A negative length becomes 0, which Step treats as complete on its first pass.
    r.duration = std::max(0.0, seconds);
    r.ease = ease;
    tweens_.push_back(std::move(r));
    return tweens_.back().id;
}

// The pointer leads into tweens_, so it must not be held across an Add or a Sweep.
TweenRecord* TweenSystem::Find(TweenId id) {
    for (TweenRecord& r : tweens_) {
        if (r.id == id) {
            return &r;
        }
    }
    return nullptr;
}

// Flags the tween and leaves it in place, so that a callback can cancel tweens while Step is
// walking the list. An unknown id does nothing.
void TweenSystem::Cancel(TweenId id) {
    if (TweenRecord* r = Find(id)) {
        r->finished = true;
    }
}

template <class Alive, class Fail>
void TweenSystem::Step(double dt, Alive alive, Fail fail) {
    // Tweens added by callbacks lie beyond this count and get their first dt in the next Step.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        if (tweens_[i].finished || !alive(tweens_[i].owner)) {
            continue;
        }
        TweenRecord& r = tweens_[i];
        r.elapsed += dt;
        // Progress is clamped to 1, and a zero length counts as 1 to avoid dividing by it. With
        // duration 2 and elapsed 0.5, t is 0.25.
        const float t =
            r.duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, r.elapsed / r.duration));
        const float k = t >= 1.0f ? 1.0f : Evaluate(r.ease, t);
        TweenValue v;
        for (size_t c = 0; c < 4; ++c) {
            // The last step hands out `to` itself rather than the interpolated sum, so the end
            // value is exact. Before that, from 10 to 20 with k 0.25 gives 12.5.
            v[c] = t >= 1.0f ? r.to[c] : r.from[c] + (r.to[c] - r.from[c]) * k;
        }
        // Set before the callbacks run, so the tween counts as ended even if one of them throws.
        if (t >= 1.0f) {
            tweens_[i].finished = true;
        }
        // Callbacks may add tweens (the vector may move): copy what is needed.
        const ObjectHandle owner = r.owner;
        if (tweens_[i].step) {
            // Moved out while it runs (the list may grow), then put back.
            auto step = std::move(tweens_[i].step);
            // `fail` has to catch what the callback throws, as Engine's does through Guarded;
            // otherwise the step function would not be put back below.
            fail(owner, "tween step", [&] { step(v); });
            tweens_[i].step = std::move(step);
        }
        // The step callback may have destroyed the owner, so it is checked again before completion
        // runs.
        if (t >= 1.0f && tweens_[i].complete && alive(owner)) {
            auto complete = std::move(tweens_[i].complete);
            tweens_[i].complete = nullptr;
            fail(owner, "tween completion", [&] { complete(); });
        }
    }
}

void TweenSystem::Sweep(const std::function<bool(ObjectHandle)>& alive) {
    std::erase_if(tweens_, [&](const TweenRecord& r) { return r.finished || !alive(r.owner); });
}

// ---- Engine ------------------------------------------------------------------

Engine::Engine(Backend& backend, Clock& clock)
    : backend_(backend), clock_(clock), loader_(std::make_unique<SceneLoader>(*this)) {
    // The qualifier matters: a plain GetClock() would find the member function and return clock_
    // itself. The clock installed before is kept so that the destructor can put it back.
    previousClock_ = &engine::GetClock();
    SetClock(&clock_);
}

Engine::~Engine() {
    // Sequences and tweens go first, while the objects that their locals and captures may refer to
    // still exist.
    scheduler_.Clear();
    tweens_.Clear();
    // Walks a copy, since destroying objects may change roots_; the `used` test skips a root whose
    // slot was freed along the way.
    for (uint32_t root : std::vector<uint32_t>(roots_)) {
        if (GetIndex(root)->used) {
            MarkDying(root);
            DestroyNow(root);
        }
    }
    // If this clock was already installed before construction, there is no other one to go back
    // to, and nullptr is passed rather than leaving the engine's own clock in place.
    SetClock(previousClock_ == &clock_ ? nullptr : previousClock_);
}

const BehaviourTypeInfo* Engine::FindType(std::string_view typeName) const {
    auto it = types_.find(typeName);
    return it == types_.end() ? nullptr : &it->second;
}

// Creates the behaviour and links it to its object, but does not call Awake; that is left to the
// caller. Returns null when the constructor throws a std::exception, before any list has been
// touched.
Behaviour* Engine::AddBehaviour(uint32_t index, const BehaviourTypeInfo& type) {
    std::unique_ptr<Behaviour> b;
    try {
        b = type.create();
    } catch (const std::exception& e) {
        Log("error creating " + type.name + " on \"" + GetIndex(index)->name + "\": " + e.what());
        return nullptr;
    }
    // These links are set after construction, so a behaviour's constructor cannot use its engine
    // or its object yet.
    b->engine_ = this;
    b->self_ = HandleOf(index);
    b->typeName_ = type.name;
    // The cast is done once here and its result stored; it is null for types that do not handle
    // pointer events.
    b->pointer_ = dynamic_cast<PointerHandler*>(b.get());
    Behaviour* raw = b.get();
    Record& r = *GetIndex(index);
    // The same pointer goes into three lists: `behaviours` and behaviours_ just refer to it, while
    // `owned` holds it. Code that removes a behaviour has to keep all three in step.
    r.behaviours.push_back(raw);
    r.owned.push_back(std::move(b));
    behaviours_.push_back(raw);
    return raw;
}

std::string Engine::Describe(const Behaviour* b) const {
    if (b == nullptr) {
        return "engine";
    }
    const Record* r = GetIndex(b->self_.index);
    return "\"" + r->name + "\" (" + b->typeName_ + ")";
}

int Engine::Send(SceneObject target, std::string_view operation,
                 const OperationArgument& argument) {
    // An object of another engine is treated like a dead one, because its handle would index this
    // engine's slots.
    Record* r = target.GetEngine() == this ? Get(target.Handle()) : nullptr;
    if (r == nullptr || r->dying) {
        return 0;
    }
    int ran = 0;
    // The operation may add behaviours to the object (which it does not
    // run): the ones it had, by position, since the list only grows while
    // the frame runs.
    const size_t had = r->behaviours.size();
    for (size_t i = 0; i < had; ++i) {
        Behaviour* b = r->behaviours[i];
        // An earlier operation in this loop may have destroyed this behaviour; its pointer stays
        // in the list but it must not be called.
        if (b->destroyed_) {
            continue;
        }
        const BehaviourTypeInfo* type = FindType(b->typeName_);
        if (type == nullptr) {
            continue;
        }
        auto op = type->operations.find(operation);
        if (op == type->operations.end()) {
            continue;
        }
        // Counted before the call, so the result includes operations that threw.
        ++ran;
        Guarded([&] { op->second(*b, argument); },
                [&] { return "operation \"" + std::string(operation) + "\" of " + Describe(b); });
    }
    return ran;
}

SequenceId Engine::StartSequence(SceneObject owner, Task task) {
    // Refused tasks give a default id and none of their code is resumed here.
    if (!task.Valid() || owner.GetEngine() != this || !IsAlive(owner.Handle())) {
        return {};
    }
    // Step refreshes this number only at stage 6 of the frame, so it would lag behind here. If
    // Update in frame 7 starts a sequence that waits for the next frame, a stale 6 would make it
    // due again in frame 7.
    scheduler_.frame = frame_;
    const SequenceId id = scheduler_.Start(owner.Handle(), std::move(task), time_);
    // Run up to the first wait now. The state lives on the heap, so it stays
    // put while the sequence starts others.
    SequenceState* state = scheduler_.StateOf(id);
    state->leaf.resume();
    if (state->done && state->error) {
        // Step skips sequences that are already done, so a failure before the first wait has to be
        // reported here.
        SequenceFailed(owner.Handle(), state->error);
    }
    // The id is returned even if the sequence has already run to its end; its entry stays until
    // the next Sweep.
    return id;
}

void Engine::SequenceFailed(ObjectHandle owner, std::exception_ptr error) {
    // The sequence may have destroyed its own owner before failing, so the record can be gone by
    // now.
    const Record* r = Get(owner);
    LogFailure("a sequence of " + (r ? "\"" + r->name + "\"" : std::string("a destroyed object")),
               error);
}

void Engine::StopSequence(SequenceId id) {
    scheduler_.Stop(id);
}

void Engine::CancelTween(TweenId id) {
    tweens_.Cancel(id);
}

// ---- Scenes ------------------------------------------------------------------

bool Engine::LoadScene(std::string_view name) {
    const auto file = Resources::Resolve("scenes/" + std::string(name), ".json");
    // Only a scene that is plainly not there is refused here; one that is
    // there but does not read (a link loop, no access) fails as it loads,
    // with its reason, and the screen stays as it is.
    std::error_code ec;
    if (!file || (!std::filesystem::exists(*file, ec) && !ec)) {
        Log("LoadScene: no scene \"" + std::string(name) + "\" (content/scenes/" +
            std::string(name) + ".json)");
        return false;
    }
    // While the game is leaving, the request is dropped but the result is still true, as the scene
    // exists. Otherwise the last name asked for before the next frame wins.
    if (!leaving_) {
        pendingScene_ = std::string(name);
    }
    return true;
}

void Engine::SwitchScene() {
    // Taken and cleared before loading, so a scene that fails is not tried again each frame, and a
    // LoadScene call from an Awake hook is kept for the next frame.
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    std::shared_ptr<const Prototype> proto;
    try {
        // Parsing and the check of needed types come before anything is destroyed; that is how a
        // failed load leaves the current scene as it was.
        proto = ParseScene(name);
        CheckNeeds(*proto, true);
    } catch (const std::exception& e) {
        lastLoadError_ = e.what();
        Log(std::string("LoadScene: ") + e.what());
        return;
    }
    lastLoadError_.clear();
    DestroySceneObjects();
    const auto alive = [this](ObjectHandle h) { return IsAlive(h); };
    // The old objects' sequences and tweens end now, before the new scene's hooks run, rather than
    // at the end of the frame.
    scheduler_.Sweep(alive);
    tweens_.Sweep(alive);
    // A press in progress refers to handles of the old scene, so it is forgotten and its release
    // does not reach the new scene as a click or drag.
    pointer_ = Pointer{};
    // Set before building, so Awake hooks already see the new scene's name.
    activeScene_ = name;
    BuildPrototype(*proto, None);
    backend_.SceneChanged();
}

std::shared_ptr<const Prototype> Engine::ParseScene(std::string_view sceneName) {
    return loader_->Scene(sceneName);
}

void Engine::ForgetParsedContent() {
    loader_->ForgetCache();
}

std::shared_ptr<const Prototype> Engine::ParseTemplate(std::string_view templatePath) {
    return loader_->Template(templatePath);
}

SceneObject Engine::Instantiate(std::string_view templatePath, SceneObject parent) {
    std::shared_ptr<const Prototype> proto;
    try {
        // The shared pointer keeps the parsed template alive during the build, even if a hook
        // drops the cache through ForgetParsedContent.
        proto = ParseTemplate(templatePath);
        CheckNeeds(*proto, false);
    } catch (const std::exception& e) {
        Log(std::string("Instantiate: ") + e.what());
        return {};
    }
    uint32_t parentIndex;
    if (!ParentIndex(parent, "Instantiate \"" + std::string(templatePath) + "\"", parentIndex)) {
        return {};
    }
    const auto roots = BuildPrototype(*proto, parentIndex);
    // A template may have several roots. All are built, but the caller gets the first one, or a
    // null object if there are none.
    return roots.empty() ? SceneObject() : ObjectOf(roots.front());
}

// ---- The frame ---------------------------------------------------------------

void Engine::HandleEvent(const InputEvent& event) {
    if (event.type == InputEvent::Type::Quit) {
        // Quit takes effect at once instead of waiting in the queue for the next frame's input
        // step.
        quitRequested_ = true;
        return;
    }
    events_.push_back(event);
}

void Engine::RunFrame(double dt) {
    // The steps are those listed at the top of Engine.h, in that order.
    inFrame_ = true;
    ++frame_;
    // A negative dt counts as 0, so time_ does not run backwards and wake times already reached
    // stay reached.
    dt = std::max(0.0, dt);
    time_ += dt;
    backKeyDown_ = false;

    // 1. posted work
    Guarded([] { MainThreadQueue::Main().RunPending(); }, [] { return "posted work"; });
    // 2. a pending scene load
    if (!pendingScene_.empty()) {
        // Switching before input means this frame's events go to the new scene's objects.
        SwitchScene();
    }
    // 3. input
    keys_.clear();
    // Keys and edits are cleared right before input fills them again, so they stay readable
    // through the hooks, focus, sequences and tweens of this frame.
    textEdits_.clear();
    ProcessInput();
    // 4. Start and Update
    RunHooks(static_cast<float>(dt));
    // 5. keyboard focus
    StepFocus();
    // 6. sequences
    const auto alive = [this](ObjectHandle h) { return IsAlive(h); };
    scheduler_.Step(time_, frame_, alive, [this](ObjectHandle owner, std::exception_ptr error) {
        SequenceFailed(owner, error);
    });
    // 7. tweens and particles
    tweens_.Step(
        dt, alive, [this](ObjectHandle owner, const char* what, const std::function<void()>& call) {
            // The message is built by a separate lambda, which looks the owner up again because
            // the callback may have destroyed it.
            Guarded(call, [&] {
                const Record* r = Get(owner);
                return std::string(what) + " of \"" + (r ? r->name : std::string("?")) + "\"";
            });
        });
    StepParticles(static_cast<float>(dt));
    // 8. deferred destruction
    SweepDestroyed();
    // 9. layout
    Layout();
    // 10. drawing
    BuildDrawList();
    backend_.Present(frameList_);
    inFrame_ = false;
    // 11. screenshots
    for (const auto& file : pendingShots_) {
        // The caller already got true when the shot was queued, so a failed write can only be
        // logged.
        if (!backend_.SaveScreenshot(file)) {
            Log("screenshot " + file.filename().string() + " could not be written");
        }
    }
    pendingShots_.clear();
}

void Engine::RunHooks(float dt) {
    // Start: every behaviour that has not started and whose object is active.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        // The loop reads the list size anew on each pass, so a behaviour added by another's Start
        // gets its own Start in this same frame.
        Behaviour* b = behaviours_[i];
        if (b->started_ || b->destroyed_ || !IsAlive(b->self_) ||
            !ActiveInHierarchy(b->self_.index)) {
            continue;
        }
        // Set before the call, so a Start that throws is not run again in the next frame; the
        // behaviour still gets its updates.
        b->started_ = true;
        Guard(b, "Start", [b] { b->Start(); });
    }
    // Behaviours added during Update wait for the next frame, where Start comes first. The second
    // bound in the loop guards against the list getting shorter while hooks run.
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->started_ || b->destroyed_ || !IsAlive(b->self_) ||
            !ActiveInHierarchy(b->self_.index)) {
            continue;
        }
        Guard(b, "Update", [b, dt] { b->Update(dt); });
    }
}

bool Engine::IsAnimating() const {
    if (!pendingScene_.empty() || !events_.empty() || !MainThreadQueue::Main().Empty() ||
        tweens_.Count() > 0 || scheduler_.AnyNextFrame() || pointer_.down) {
        return true;
    }
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Record& r = *GetIndex(i);
        // Live particles under an inactive object do not count, so they do not keep an idle game
        // awake.
        if (r.used && !r.dying && r.particles && r.particles->IsAlive() && ActiveInHierarchy(i)) {
            return true;
        }
    }
    for (const Behaviour* b : behaviours_) {
        if (b->wantsFrames_ && !b->destroyed_ && IsAlive(b->self_) &&
            ActiveInHierarchy(b->self_.index)) {
            return true;
        }
    }
    return false;
}

double Engine::SecondsUntilNextWake() const {
    if (IsAnimating()) {
        return 0;
    }
    const double next = scheduler_.NextWake();
    // With a wake time of 12.5 at time 12 the result is 0.5; an overdue one gives 0. Infinity is
    // passed on and means that no sequence waits on time.
    return std::isinf(next) ? next : std::max(0.0, next - time_);
}

void Engine::SetScreenSleep(bool allowed) {
    screenSleep_ = allowed;
    backend_.SetScreenSleep(allowed);
}

bool Engine::SaveScreenshot(const std::string& fileName) {
    const std::filesystem::path name(fileName);
    // A name with a folder in it, such as "shots/a.png", is refused, since the name is joined to
    // dataFolder_ below.
    if (fileName.empty() || name.has_parent_path() || name.is_absolute()) {
        Log("SaveScreenshot: \"" + fileName + "\" is not a bare file name");
        return false;
    }
    const std::filesystem::path file = dataFolder_.empty() ? name : dataFolder_ / name;
    // During a frame the picture is not drawn yet, so the file is queued and RunFrame writes it
    // after Present. True then means accepted, not written.
    if (inFrame_) {
        pendingShots_.push_back(file);
        return true;
    }
    return backend_.SaveScreenshot(file);
}

// ---- Dump --------------------------------------------------------------------

namespace {
nlohmann::json ColorJson(const Color& c) {
    return nlohmann::json::array({c.r, c.g, c.b, c.a});
}
}  // namespace

// Builds one node and its children recursively. Keys for optional parts appear only when the
// object has them, so readers must test for a key before using it.
nlohmann::json Engine::DumpNode(uint32_t index) const {
    const Record& r = *GetIndex(index);
    const SceneObject obj = ObjectOf(index);
    const CanvasRect rect = obj.CanvasBounds();
    nlohmann::json j;
    j["name"] = r.name;
    if (!r.tag.empty()) {
        j["tag"] = r.tag;
    }
    j["active"] = r.active;
    j["activeInHierarchy"] = ActiveInHierarchy(index);
    j["rect"] = {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
    if (r.kept) {
        j["kept"] = true;
    }
    if (r.image) {
        j["image"] = {{"color", ColorJson(r.image->color)}, {"sprite", r.image->sprite}};
    }
    if (r.text) {
        j["text"] = {{"text", r.text->text}, {"color", ColorJson(r.text->color)}};
    }
    if (r.group) {
        j["group"] = {{"alpha", r.group->alpha}, {"input", r.group->input}};
    }
    if (r.button) {
        j["button"] = {{"enabled", r.button->enabled}};
    }
    if (r.scroll) {
        j["scroll"] = true;
    }
    if (!r.behaviours.empty()) {
        auto& list = j["behaviours"] = nlohmann::json::array();
        for (const Behaviour* b : r.behaviours) {
            list.push_back(b->TypeName());
        }
    }
    if (!r.children.empty()) {
        auto& children = j["children"] = nlohmann::json::array();
        for (uint32_t c : r.children) {
            // Objects waiting to be destroyed are left out together with everything below them, so
            // a dump taken during a frame shows what will remain.
            if (!GetIndex(c)->dying) {
                children.push_back(DumpNode(c));
            }
        }
    }
    return j;
}

nlohmann::json Engine::DumpActiveScene() const {
    nlohmann::json j;
    j["scene"] = activeScene_;
    j["frame"] = frame_;
    auto& objects = j["objects"] = nlohmann::json::array();
    for (uint32_t root : SortedRoots()) {
        if (!GetIndex(root)->dying) {
            objects.push_back(DumpNode(root));
        }
    }
    return j;
}

}  // namespace vemo::engine
