// Behaviours: the game's code on scene objects.
//
//     class HintBlinking : public Behaviour {
//     public:
//         static void Describe(BehaviourType<HintBlinking>& type) {
//             type.Operation("Blinking", &HintBlinking::Blinking);
//             type.Field("speed", &HintBlinking::speed);
//         }
//         void Blinking() { ... }
//         float speed = 1;
//     };
//     engine.Register<HintBlinking>("HintBlinking");
//
// Describe registers, once per type, the named operations (reached by
// SceneObject::Send and by button bindings) and the fields a scene file may
// set (numbers, texts, colours, vectors, object references and lists of them).
//
// A behaviour that reaches a singleton of another type on scene start says so
// with type.Needs("MapColor"); a scene that has none fails to load.
//
// Hooks, in the order the engine calls them:
//   Awake()                 created: right after the object and its scene file
//                           or template were built and its fields set
//   Start()                 before the first Update, once the object is active
//   Update(dt)              every frame while the object is active
//   OnApplicationFocus(b)   the window gained or lost focus (active objects)
//   OnAnyPointerUp(e)       a press ended, wherever it began (active objects)
//   OnDestroy()             the object is being destroyed (end of frame, scene
//                           change, engine shut-down)
// Pointer hooks come through PointerHandler below.
//
// A singleton that keeps its first instance across scene loads and lets
// later copies destroy their object takes two lines:
//     static AudioManager* instance;
//     void Awake() override { if (!KeepSingleton(instance)) return; ... }
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Components.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Task.h"
#include "platform/engine/Tween.h"

namespace vemo::engine {

class Engine;
class Random;

// Where the pointer is, for pointer hooks: the object under it and the
// position in canvas pixels (top-left origin, y down), the frame's "screen
// position"; Camera::ScreenToWorld turns it into world units.
struct PointerEvent {
    SceneObject target;  // the topmost input-catching object under the pointer at the press
    Vector2 position;
    Vector2 pressPosition;
    PointerKind kind = PointerKind::Touch;  // what made the press
};

// Behaviours that take pointer events inherit this too. A press goes to the
// nearest object, from the one under the pointer up through its ancestors,
// that has a pointer-handling behaviour or a button; that object then gets the
// drags and the release of the same touch. Begin-drag comes with the first
// move beyond DragThreshold canvas pixels; end-drag after the release.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

class Behaviour {
public:
    virtual ~Behaviour() = default;
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update(float /*dt*/) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    // Every pointer release anywhere on the screen (active objects), before
    // the object that took the press hears of it, whatever was pressed.
    virtual void OnAnyPointerUp(const PointerEvent& /*event*/) {}
    virtual void OnDestroy() {}

    // The object this behaviour sits on, and its engine.
    SceneObject Object() const { return SceneObject(engine_, self_); }
    Engine& GetEngine() const { return *engine_; }
    const std::string& TypeName() const { return typeName_; }

    // Shortcuts for game code.
    SceneObject Find(std::string_view name) const;
    SceneObject Instantiate(std::string_view templatePath) const;
    void LoadScene(std::string_view name) const;
    engine::Random& Random() const;

    // Timed sequences and tweens owned by this behaviour's object.
    SequenceId StartSequence(Task task) const;
    void StopSequence(SequenceId id) const;
    template <class T>
    TweenRef<T> Tween(T from, T to, double seconds, Ease ease = Ease::Linear) const;

    // An idle game sleeps until the next event, timed wait or tween; a
    // behaviour whose Update moves things by itself asks for every frame
    // while it does.
    void WantFrames(bool want) { wantsFrames_ = want; }
    bool WantsFrames() const { return wantsFrames_; }

    // Keeps the first instance (recorded in `instance`, kept across scene
    // loads); a later copy destroys its own object and returns false. The
    // static is cleared when the kept instance is destroyed.
    template <class T>
    bool KeepSingleton(T*& instance) {
        T* self = static_cast<T*>(this);
        if (instance != nullptr && instance != self) {
            Object().Destroy();
            return false;
        }
        instance = self;
        releaseSingleton_ = [&instance, self] {
            if (instance == self) {
                instance = nullptr;
            }
        };
        Object().KeepAcrossLoads();
        return true;
    }

private:
    friend class Engine;

    Engine* engine_ = nullptr;
    ObjectHandle self_;
    std::string typeName_;
    std::function<void()> releaseSingleton_;  // clears the static of KeepSingleton
    PointerHandler* pointer_ = nullptr;
    bool started_ = false;
    bool destroyed_ = false;
    bool wantsFrames_ = false;
};

// The argument a named operation receives: none, a text, or an object.
using OperationFunction = std::function<void(Behaviour&, const OperationArgument&)>;
using FieldSetter = std::function<void(Behaviour&, const nlohmann::json& value,
                                       const std::vector<ObjectHandle>& objects)>;

// A field a scene file can set. Object references are resolved by the loader
// to handles (one per name, in order) before the setter runs.
struct FieldInfo {
    enum class Kind : uint8_t { Value, Object, ObjectList };
    Kind kind = Kind::Value;
    FieldSetter set;
};

struct BehaviourTypeInfo {
    std::string name;
    const std::type_info* typeId = nullptr;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::map<std::string, OperationFunction, std::less<>> operations;
    std::map<std::string, FieldInfo, std::less<>> fields;
    // Behaviour types that must be alive when a scene or template with this
    // one is built (in the same file or kept from an earlier scene); a file
    // without them fails to load instead of building objects that cannot work.
    std::vector<std::string> needs;
};

// Value fields a scene file may set: bool, int, float, double, std::string,
// Color, Vector2, Vector3, and std::vector of any of these.
void ReadField(const nlohmann::json& json, bool& out);
void ReadField(const nlohmann::json& json, int& out);
void ReadField(const nlohmann::json& json, float& out);
void ReadField(const nlohmann::json& json, double& out);
void ReadField(const nlohmann::json& json, std::string& out);
void ReadField(const nlohmann::json& json, Color& out);
void ReadField(const nlohmann::json& json, Vector2& out);
void ReadField(const nlohmann::json& json, Vector3& out);
void ReadField(const nlohmann::json& json, std::vector<int>& out);
void ReadField(const nlohmann::json& json, std::vector<float>& out);
void ReadField(const nlohmann::json& json, std::vector<double>& out);
void ReadField(const nlohmann::json& json, std::vector<std::string>& out);
void ReadField(const nlohmann::json& json, std::vector<Color>& out);
void ReadField(const nlohmann::json& json, std::vector<Vector2>& out);
void ReadField(const nlohmann::json& json, std::vector<Vector3>& out);

template <class T>
class BehaviourType {
public:
    explicit BehaviourType(BehaviourTypeInfo& info) : info_(info) {}

    void Operation(const std::string& name, void (T::*op)()) {
        info_.operations[name] = [op](Behaviour& b, const OperationArgument&) {
            (static_cast<T&>(b).*op)();
        };
    }
    void Operation(const std::string& name, void (T::*op)(const std::string&)) {
        info_.operations[name] = [op](Behaviour& b, const OperationArgument& a) {
            (static_cast<T&>(b).*op)(a.text);
        };
    }
    void Operation(const std::string& name, void (T::*op)(SceneObject)) {
        info_.operations[name] = [op](Behaviour& b, const OperationArgument& a) {
            (static_cast<T&>(b).*op)(SceneObject(&b.GetEngine(), a.object));
        };
    }

    // This behaviour cannot work without a behaviour of type `typeName`
    // (a palette, the block list): loading a file without one is an error.
    void Needs(const std::string& typeName) { info_.needs.push_back(typeName); }

    void Field(const std::string& name, SceneObject T::*field) {
        info_.fields[name] = FieldInfo{
            FieldInfo::Kind::Object,
            [field](Behaviour& b, const nlohmann::json&, const std::vector<ObjectHandle>& objs) {
                static_cast<T&>(b).*field =
                    objs.empty() ? SceneObject() : SceneObject(&b.GetEngine(), objs[0]);
            }};
    }
    void Field(const std::string& name, std::vector<SceneObject> T::*field) {
        info_.fields[name] = FieldInfo{
            FieldInfo::Kind::ObjectList,
            [field](Behaviour& b, const nlohmann::json&, const std::vector<ObjectHandle>& objs) {
                auto& list = static_cast<T&>(b).*field;
                list.clear();
                for (ObjectHandle h : objs) {
                    list.emplace_back(&b.GetEngine(), h);
                }
            }};
    }
    template <class V>
    void Field(const std::string& name, V T::*field) {
        info_.fields[name] = FieldInfo{
            FieldInfo::Kind::Value,
            [field](Behaviour& b, const nlohmann::json& json, const std::vector<ObjectHandle>&) {
                ReadField(json, static_cast<T&>(b).*field);
            }};
    }

private:
    BehaviourTypeInfo& info_;
};

}  // namespace vemo::engine
