// A scene object as game code sees it: a small copyable reference (engine
// and generational handle). Every call checks that the object still lives; on
// a destroyed or null object getters return defaults and setters do nothing,
// so a stale reference never crashes the game.
//
// Rectangle and positions: an object's anchored position is the offset of
// its top-left corner (its pivot) from its parent's top-left corner, in
// canvas units with y up (a child below its parent's top edge has a negative
// y). Root objects hang from the canvas's top-left corner. Scale and the z
// rotation (degrees, counter-clockwise) apply about the pivot, to the object
// and everything below it. The world position is the pivot in world units
// (see Math.h): world = ((canvasX - 540) / 192, (960 - canvasY) / 192, z),
// where z adds up the anchored z of the object and its ancestors.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/ObjectHandle.h"

namespace vemo::engine {

class Engine;
class Behaviour;
struct Image;
struct Text;
struct UIGroup;
struct Button;
struct GridLayout;
struct Camera;
struct BoxCollider;
struct ParticleSystem;
class AudioSource;
struct ScrollView;
struct OperationArgument;

enum class ComponentKind : uint8_t {
    Image,
    Text,
    UIGroup,
    Button,
    GridLayout,
    Camera,
    BoxCollider,
    ParticleSystem,
    AudioSource,
    ScrollView,
};

class SceneObject {
public:
    SceneObject() = default;
    SceneObject(Engine* engine, ObjectHandle handle) : engine_(engine), handle_(handle) {}

    // Alive: created and neither destroyed nor waiting for its destruction at
    // the end of this frame.
    bool IsAlive() const;
    explicit operator bool() const { return IsAlive(); }
    ObjectHandle Handle() const { return handle_; }
    Engine* GetEngine() const { return engine_; }
    friend bool operator==(const SceneObject& a, const SceneObject& b) {
        return a.handle_ == b.handle_;
    }

    const std::string& Name() const;
    void SetName(std::string name) const;
    const std::string& Tag() const;
    void SetTag(std::string tag) const;

    bool ActiveSelf() const;
    bool ActiveInHierarchy() const;
    void SetActive(bool active) const;

    // Hierarchy. A null parent makes the object a root of its scene.
    SceneObject Parent() const;
    void SetParent(SceneObject parent, bool keepWorldPosition = true) const;
    size_t ChildCount() const;
    SceneObject Child(size_t index) const;
    // The first direct child of that name; "a/b" walks down.
    SceneObject FindChild(std::string_view path) const;
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index) const;
    void SetAsLastSibling() const;
    void SetAsFirstSibling() const;
    // This object and its descendants, depth first in drawing order, that
    // carry the component; inactive ones only when asked.
    std::vector<SceneObject> FindInChildren(ComponentKind kind, bool includeInactive = false) const;
    SceneObject FirstInChildren(ComponentKind kind, bool includeInactive = false) const;

    // The rectangle (canvas units, y up, top-left pivot; see above).
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position) const;
    Vector3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 position) const;
    Vector2 Size() const;
    void SetSize(Vector2 size) const;
    Vector3 LocalScale() const;
    void SetLocalScale(Vector3 scale) const;
    float Rotation() const;
    void SetRotation(float degrees) const;

    // World units, y up (see above).
    Vector3 WorldPosition() const;
    void SetWorldPosition(Vector3 position) const;
    // The bounding rectangle on the canvas, pixels, top-left origin, y down.
    CanvasRect CanvasBounds() const;

    // Components: null when the object has none.
    Image* GetImage() const;
    Text* GetText() const;
    UIGroup* GetGroup() const;
    Button* GetButton() const;
    GridLayout* GetGrid() const;
    Camera* GetCamera() const;
    BoxCollider* GetCollider() const;
    ParticleSystem* GetParticles() const;
    AudioSource* GetAudio() const;
    ScrollView* GetScroll() const;
    bool Has(ComponentKind kind) const;
    // Adds the component when missing; returns it.
    Image& AddImage() const;
    Text& AddText() const;
    UIGroup& AddGroup() const;
    Button& AddButton() const;
    GridLayout& AddGrid() const;
    Camera& AddCamera() const;
    BoxCollider& AddCollider(std::string layer = "Default") const;
    ParticleSystem& AddParticles() const;
    AudioSource& AddAudio() const;
    ScrollView& AddScroll() const;

    // Behaviours.
    template <class T>
    T* GetBehaviour() const;
    template <class T>
    T* AddBehaviour() const;
    Behaviour* AddBehaviour(std::string_view typeName) const;
    const std::vector<Behaviour*>& Behaviours() const;

    // Runs the named operation on every behaviour of this object that has
    // it; returns how many ran. Failures are logged, never thrown.
    int Send(std::string_view operation) const;
    int Send(std::string_view operation, const OperationArgument& argument) const;

    // Destroyed (with its children, behaviours, sequences and tweens) at the
    // end of the frame; from now on it no longer counts as alive.
    void Destroy() const;
    // The object's root survives scene loads.
    void KeepAcrossLoads() const;
    // Roots draw (and take presses) by this order, then by sibling order;
    // scene files set it with "order". Overlays over every scene use a high one.
    void SetRootOrder(int order) const;

private:
    Engine* engine_ = nullptr;
    ObjectHandle handle_;
};

}  // namespace vemo::engine
