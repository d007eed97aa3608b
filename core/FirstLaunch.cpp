#include "core/FirstLaunch.h"

#include <string_view>

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Services.h"

namespace vemo {

bool WriteFirstLaunchValues() {
    using Rule = PreferenceKey::FirstLaunchRule;
    if (SecurePlayerPrefs::GetInt(VemoData::FirstLaunch, 0) != 0) {
        return false;
    }
    // "FirstLaunch" goes last: a first run cut short before it is done again
    // on the next run, instead of leaving the player without starting values.
    for (const PreferenceKey& key : PreferenceKeys()) {
        if (key.name == VemoData::FirstLaunch) {
            continue;
        }
        switch (key.firstLaunchRule) {
            case Rule::Value:
                SecurePlayerPrefs::SetString(key.name, key.firstLaunch);
                break;
            case Rule::DayOfYear:
                SecurePlayerPrefs::SetInt(key.name, engine::GetClock().Now().DayOfYear());
                break;
            case Rule::NotWritten:
                break;
        }
    }
    SecurePlayerPrefs::SetInt(VemoData::FirstLaunch, 1);
    return true;
}

}  // namespace vemo
