#include "screens/NightModeColor.h"

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"

namespace vemo {

void NightModeColor::Describe(engine::BehaviourType<NightModeColor>& type) {
    type.Field("day", &NightModeColor::day);
    type.Field("night", &NightModeColor::night);
}

void NightModeColor::Awake() {
    const engine::Color& c = SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0 ? night : day;
    if (engine::Text* text = Object().GetText()) {
        text->color = c;
    } else if (engine::Image* image = Object().GetImage()) {
        image->color = c;
    }
}

}  // namespace vemo
