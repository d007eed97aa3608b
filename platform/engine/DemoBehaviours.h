// The behaviours of the engine's demo scene ("Demo"), used by the engine's
// tests and the back end's screenshot test; the game itself never loads them.
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo::engine {

class Engine;

// Counts clicks into a text: "Increment" adds one, "Reset" goes back to zero.
class DemoCounter : public Behaviour {
public:
    static void Describe(BehaviourType<DemoCounter>& type);
    void Awake() override { Show(); }
    void Increment();
    void Reset();

    SceneObject label;
    int count = 0;

private:
    void Show();
};

// A tile that lights up while pressed; "Flash" fades it out and back in.
class DemoTile : public Behaviour, public PointerHandler {
public:
    static void Describe(BehaviourType<DemoTile>& type);
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void Flash();

    float brighten = 0.25f;

private:
    Color rest_;
    bool held_ = false;
};

void RegisterDemoBehaviours(Engine& engine);

}  // namespace vemo::engine
