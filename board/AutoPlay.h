// Behaviours beside the puzzle: `AutoPlay` plays the loaded level by itself
// with a finger riding along, `GuideColorSelect` colours the tutorial's
// guide pictures with the player's skin and palette, and `FingerController`
// shows a finger where the player touches.
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo {

class AutoPlay : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<AutoPlay>& type);
    void Start() override;

    engine::Task Play();
    engine::Task BlockMove(engine::SceneObject object, engine::Vector3 fitPosition, int index,
                           engine::Vector3 fingerDelta);
    void ClearEffect();
    engine::Task ImageEffect();

    engine::SceneObject Clear;
    engine::SceneObject ClearMenu;
    engine::SceneObject finger;

private:
    void SetFingerAlpha(float alpha);
};

class GuideColorSelect : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<GuideColorSelect>& type) {
        type.Needs("BlockColor");
        type.Needs("MapColor");
    }
    void Start() override;
    void Update(float dt) override;

    bool isNeedUpdate = false;
};

class FingerController : public engine::Behaviour, public engine::PointerHandler {
public:
    static void Describe(engine::BehaviourType<FingerController>& type);
    void Awake() override;
    void Start() override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnDrag(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;

    engine::SceneObject finger;
    engine::Vector3 fingerViewDelta{0, 0, 0};
    engine::Color fingerDown{}, fingerUp{};

private:
    void Follow(engine::Vector2 screen);
};

}  // namespace vemo
