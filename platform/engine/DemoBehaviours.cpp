/*
 * Two small behaviours for a demo scene: a click counter that writes to a text, and a tile that
 * changes its image's colour on a press or on request. Each Describe publishes operations and
 * fields under string names, and RegisterDemoBehaviours registers both types with an engine.
 */
#include "platform/engine/DemoBehaviours.h"

#include <algorithm>
#include <string>

#include "platform/engine/Engine.h"

namespace vemo::engine {

void DemoCounter::Describe(BehaviourType<DemoCounter>& type) {
    type.Operation("Increment", &DemoCounter::Increment);
    type.Operation("Reset", &DemoCounter::Reset);
    type.Field("label", &DemoCounter::label);
    type.Field("count", &DemoCounter::count);
}

void DemoCounter::Increment() {
    ++count;
    Show();
}

void DemoCounter::Reset() {
    count = 0;
    Show();
}

// With no text on the label nothing is drawn, but the count has still changed.
void DemoCounter::Show() {
    if (Text* text = label.GetText()) {
        text->text = std::to_string(count);
    }
}

void DemoTile::Describe(BehaviourType<DemoTile>& type) {
    type.Operation("Flash", &DemoTile::Flash);
    type.Field("brighten", &DemoTile::brighten);
}

void DemoTile::OnPointerDown(const PointerEvent&) {
    Image* image = Object().GetImage();
    if (image == nullptr) {
        return;
    }
    held_ = true;
    // The colour is saved because clamping at 1 loses it: 0.9 + 0.25 shows as 1, and subtracting
    // again would give 0.75.
    rest_ = image->color;
    image->color = {std::min(1.0f, rest_.r + brighten), std::min(1.0f, rest_.g + brighten),
                    std::min(1.0f, rest_.b + brighten), rest_.a};
}

void DemoTile::OnPointerUp(const PointerEvent&) {
    if (Image* image = Object().GetImage(); image != nullptr && held_) {
        image->color = rest_;
    }
    held_ = false;
}

void DemoTile::Flash() {
    const Image* image = Object().GetImage();
    if (image == nullptr) {
        return;
    }
    const Color from = image->color;
    const Color faded{from.r, from.g, from.b, 0};
    const SceneObject self = Object();
    Tween(from, faded, 0.25, Ease::OutCubic)
        .OnStep([self](Color c) {
            if (Image* img = self.GetImage())
                img->color = c;
        })
        .OnComplete([this, faded, from] {
            // Starts only when the fade-out completes, so the two quarter-second tweens run in
            // turn. Each step looks the image up again and skips the write if there is none.
            Tween(faded, from, 0.25, Ease::InCubic).OnStep([this](Color c) {
                if (Image* img = Object().GetImage())
                    img->color = c;
            });
        });
}

void RegisterDemoBehaviours(Engine& engine) {
    engine.Register<DemoCounter>("DemoCounter");
    engine.Register<DemoTile>("DemoTile");
}

}  // namespace vemo::engine
