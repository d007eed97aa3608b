/*
 * Recolours a text, an image or a camera background for night mode. Awake takes the colour from
 * the stored setting, while Switched only notes the mode and raises a shared counter that Update
 * compares with its own copy.
 */
#include "screens/NightModeColor.h"

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"

namespace vemo {

void NightModeColor::Describe(engine::BehaviourType<NightModeColor>& type) {
    type.Field("day", &NightModeColor::day);
    type.Field("night", &NightModeColor::night);
}

void NightModeColor::Switched(bool on) {
    night_ = on;
    ++switches_;
}

engine::Color* NightModeColor::Target() const {
    if (engine::Text* text = Object().GetText()) {
        return &text->color;
    }
    if (engine::Image* image = Object().GetImage()) {
        return &image->color;
    }
    if (engine::Camera* camera = Object().GetCamera()) {
        return &camera->background;
    }
    return nullptr;
}

void NightModeColor::Awake() {
    seen_ = switches_;
    if (engine::Color* c = Target()) {
        *c = SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0 ? night : day;
    }
}

void NightModeColor::Update(float) {
    if (seen_ == switches_) {
        return;
    }
    // Marked as seen before the colour is looked at, so a target in some other colour is tried
    // once per switch, not at each frame.
    seen_ = switches_;
    engine::Color* c = Target();
    if (c != nullptr && *c == (night_ ? day : night)) {
        *c = night_ ? night : day;
    }
}

}  // namespace vemo
