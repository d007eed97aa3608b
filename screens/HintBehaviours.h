// The small behaviours that animate hints: the blinking outline cell of a
// revealed hint, the pulse of the hint button after a long idle, and the
// flight of an earned hint into the hint button.
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo {

// On every hint cell ("Prefebs/SingleHintBlock"): 0.2 s shown, a 0.3 s fade,
// 0.5 s hidden, for as long as it blinks; a stopped cell ends hidden.
class HintBlinking : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<HintBlinking>& type);

    void Blinking();
    void StopBlinking() { isBlinking = false; }
    bool IsBlinking() const { return isBlinking; }

private:
    engine::Task BlinkLoop();

    bool isBlinking = false;
    bool looping_ = false;
};

// On the hint button "Hint": a slow fade out and back in, every 3.5 s, until
// asked to stop (it stops at the end of the pulse under way).
class HintButtonBlinking : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<HintButtonBlinking>& type);

    void HintBtnBlink();
    void StopBlink();
    bool IsPulsing() const { return looping_; }

private:
    engine::Task PulseLoop();

    bool stopBlink = false;
    bool looping_ = false;
};

// On "HintGetEffect": the earned hint flies from the notice into the hint
// button, its label rises and fades, and the counter `hintNum` shows the new
// stock 3 s after Effect.
class HintGetEffect : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<HintGetEffect>& type);

    engine::SceneObject hintNum;

    void Effect();

private:
    engine::Task Run();
};

// Hint activation, shared by a paid hint and a watched video: a hint waits
// for the next press on a block, and "HintDescription" says so.
void ActivateHint(engine::Engine& engine);

}  // namespace vemo
