/*
 * Animates hints with sequences and tweens, and arms a hint for the player. The two blinking
 * behaviours work alike: a public call sets a flag and starts a loop only if none is running, and
 * the loop reads the flag at its own pace and clears looping_ as it ends. HintGetEffect instead
 * runs once, chaining its tweens through their completion callbacks.
 */
#include "screens/HintBehaviours.h"

#include <string>

#include "core/PlayerStats.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"

namespace vemo {

using engine::Color;
using engine::Ease;
using engine::SceneObject;
using engine::Task;
using engine::Vector3;
using engine::Wait;

namespace {

Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

void SetImageColor(const SceneObject& object, Color color) {
    if (engine::Image* image = object.GetImage()) {
        image->color = color;
    }
}

}  // namespace

// ---- HintBlinking -----------------------------------------------------------

void HintBlinking::Describe(engine::BehaviourType<HintBlinking>& type) {
    type.Operation("Blinking", &HintBlinking::Blinking);
    type.Operation("StopBlinking", &HintBlinking::StopBlinking);
}

// Called while a stopped loop is still running out, this only raises the flag again and the same
// loop carries on; a second one would fight it over the colour.
void HintBlinking::Blinking() {
    isBlinking = true;
    if (!looping_) {
        StartSequence(BlinkLoop());
    }
}

Task HintBlinking::BlinkLoop() {
    looping_ = true;
    const SceneObject self = Object();
    const engine::Image* image = self.GetImage();
    // Read once as the loop starts; only the alpha changes afterwards.
    const Color base = image ? image->color : Color{1, 1, 1, 1};
    const Color shown = WithAlpha(base, 1);
    const Color hidden = WithAlpha(base, 0);
    while (isBlinking) {
        SetImageColor(self, shown);
        co_await Wait(0.2);
        // A cell stopped during the fade, or in the 0.2 s before it, is hidden at the next step
        // instead of fading on.
        Tween(shown, hidden, 0.3, Ease::InCubic).OnStep([this, self, hidden](Color c) {
            SetImageColor(self, isBlinking ? c : hidden);
        });
        // Covers the 0.3 s fade and 0.5 s hidden, so a whole blink takes 1 s.
        co_await Wait(0.8);
    }
    looping_ = false;
}

// ---- HintButtonBlinking -----------------------------------------------------

void HintButtonBlinking::Describe(engine::BehaviourType<HintButtonBlinking>& type) {
    type.Operation("HintBtnBlink", &HintButtonBlinking::HintBtnBlink);
    type.Operation("StopBlink", &HintButtonBlinking::StopBlink);
}

// Also withdraws a stop that the running loop has not yet acted on.
void HintButtonBlinking::HintBtnBlink() {
    stopBlink = false;
    if (!looping_) {
        StartSequence(PulseLoop());
    }
}

void HintButtonBlinking::StopBlink() {
    stopBlink = true;
    // The moment of the request, not the end of the pulse still under way.
    VemoData::startTime = engine::GetClock().Now();
}

Task HintButtonBlinking::PulseLoop() {
    looping_ = true;
    stopBlink = false;
    const SceneObject self = Object();
    const engine::Image* image = self.GetImage();
    const Color base = image ? image->color : Color{1, 1, 1, 1};
    const Color start = WithAlpha(base, 1);
    const Color end = WithAlpha(base, 0.1f);
    SetImageColor(self, start);
    co_await Wait(0.5);
    for (;;) {
        const auto step = [self](Color c) { SetImageColor(self, c); };
        // The way back is started through the engine with the object as its owner, so the callback
        // needs no pointer to this behaviour.
        engine::Engine* eng = &GetEngine();
        Tween(start, end, 1.5, Ease::InCubic)
            .OnStep(step)
            .OnComplete([eng, self, start, end, step] {
                eng->Tween(self, end, start, 1.5, Ease::InCubic).OnStep(step);
            });
        // 1.5 s out and 1.5 s back; with the 0.5 s rest below, a pulse comes every 3.5 s.
        co_await Wait(3.0);
        // Full alpha is set outright, so the button rests and ends fully shown wherever the last
        // tween step left it.
        SetImageColor(self, start);
        if (stopBlink) {
            break;
        }
        co_await Wait(0.5);
    }
    looping_ = false;
}

// ---- HintGetEffect ----------------------------------------------------------

void HintGetEffect::Describe(engine::BehaviourType<HintGetEffect>& type) {
    type.Field("hintNum", &HintGetEffect::hintNum);
    type.Operation("Effect", &HintGetEffect::Effect);
}

void HintGetEffect::Effect() {
    StartSequence(Run());
}

// Counted from Effect: the flight runs from 1 s to 2.5 s and the shrinking from 1 s to 2 s. The
// end of the shrinking starts the label, whose rise ends at 3 s and whose fade ends at 4 s. The
// callbacks capture their objects by value, because this sequence has finished by the time they
// run.
Task HintGetEffect::Run() {
    co_await Wait(1.0);
    engine::Engine* eng = &GetEngine();
    const SceneObject hintGet = Find("HintGet");
    const SceneObject hintImage = Find("HintImage");
    const SceneObject self = Object();
    const SceneObject counter = hintNum;

    eng->Tween(hintGet, hintGet.WorldPosition(), hintImage.WorldPosition(), 1.5, Ease::InOutCubic)
        .OnStep([hintGet](Vector3 p) { hintGet.SetWorldPosition(p); })
        .OnComplete([hintGet] {
            SetImageColor(hintGet.FirstInChildren(engine::ComponentKind::Image), Color{1, 1, 1, 0});
        });
    eng->Tween(hintGet, Vector3(1, 1, 1), Vector3(0.5f, 0.5f, 1), 1.0, Ease::InCubic)
        .OnStep([hintGet](Vector3 s) { hintGet.SetLocalScale(s); })
        .OnComplete([eng, self, counter] {
            const Vector3 from = self.WorldPosition();
            eng->Tween(self, from, Vector3(from.x, from.y + 0.2f, from.z), 1.0, Ease::InCubic)
                .OnStep([self](Vector3 p) { self.SetWorldPosition(p); })
                .OnComplete([counter] {
                    // The stock is read only now, so the new hint must be stored by this time for
                    // the counter to show it.
                    if (engine::Text* text = counter.GetText()) {
                        text->text =
                            std::to_string(SecurePlayerPrefs::GetInt(VemoData::NumHint, 0));
                    }
                });
            eng->Tween(self, Color{1, 1, 1, 1}, Color{1, 1, 1, 0}, 2.0, Ease::InCubic)
                .OnStep([self](Color c) {
                    const auto texts = self.FindInChildren(engine::ComponentKind::Text);
                    // Only the first two texts fade; any further ones keep their colour.
                    for (size_t i = 0; i < texts.size() && i < 2; ++i) {
                        texts[i].GetText()->color = c;
                    }
                });
        });
}

// ---- Hint activation ----------------------------------------------------------

void ActivateHint(engine::Engine& engine) {
    VemoData::isHint = true;
    // Counted when the hint is armed, not when a block is pressed.
    PlayerStats::Count(VemoData::HintsUsed);
    if (engine::Text* text = engine.Find("HintDescription").GetText()) {
        // Either way the text becomes opaque: white for a nonzero map colour, grey for 0.
        text->color =
            VemoData::SelectedMapColor != 0 ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
    }
}

}  // namespace vemo
