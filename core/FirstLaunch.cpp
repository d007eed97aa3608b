#include "core/FirstLaunch.h"

#include <string_view>

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Services.h"

namespace vemo {

bool WriteFirstLaunchValues() {
    using V = VemoData;
    if (SecurePlayerPrefs::GetInt(V::FirstLaunch, 0) != 0) {
        return false;
    }
    const struct {
        std::string_view key;
        int value;
    } values[] = {
        {V::FirstLaunch, 1},
        {V::NumJoyLevel, V::TotalJoyLevel},
        {V::CurrentJoyLevel, 1},
        {V::ClearedJoyLevel, 0},
        {V::NumRelaxLevel, V::TotalRelaxLevel},
        {V::CurrentRelaxLevel, 1},
        {V::ClearedRelaxLevel, 0},
        {V::NumHappyLevel, V::TotalHappyLevel},
        {V::CurrentHappyLevel, 1},
        {V::ClearedHappyLevel, 0},
        {V::NumDelightLevel, V::TotalDelightLevel},
        {V::CurrentDelightLevel, 1},
        {V::ClearedDelightLevel, 0},
        {V::NumJourneyLevel, V::TotalJourneyLevel},
        {V::CurrentLevel, 1},
        {V::ClearedLevel, 0},
        {V::NumHint, 5},
        {V::HintGetCount, 0},
        {V::Sound, 0},
        {V::Effect, 1},
        {V::Skin, 1},
        {V::Noti, 1},
        {V::NightMode, 0},
        {V::GPGDenied, 0},
        {V::ReviewReq, 0},
        {V::FacebookReq, 0},
        {V::ShareReq, 0},
    };
    for (const auto& v : values) {
        SecurePlayerPrefs::SetInt(v.key, v.value);
    }
    SecurePlayerPrefs::SetString(V::PlayedTime, "0");
    SecurePlayerPrefs::SetInt(V::LaunchDay, engine::GetClock().Now().DayOfYear());
    SecurePlayerPrefs::SetInt(V::AttendDays, 0);
    return true;
}

}  // namespace vemo
