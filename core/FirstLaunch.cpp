#include "core/FirstLaunch.h"

#include <string>
#include <string_view>

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace vemo {

bool WriteFirstLaunchValues() {
    using Rule = PreferenceKey::FirstLaunchRule;
    SecurePlayerPrefs::ReportDamagedEntries();
    if (SecurePlayerPrefs::GetInt(VemoData::FirstLaunch, 0) != 0) {
        return false;
    }
    const std::string today = std::to_string(engine::GetClock().Now().DayOfYear());
    int kept = 0;
    int filled = 0;
    bool progress = false;
    SecurePlayerPrefs::Transaction firstRun;
    for (const PreferenceKey& key : PreferenceKeys()) {
        if (key.name == VemoData::FirstLaunch) {
            continue;
        }
        if (key.firstLaunchRule == Rule::NotWritten) {
            // Only later runs write these: one that is there is a player's own.
            progress = progress || SecurePlayerPrefs::HasKey(key.name);
            continue;
        }
        const std::string_view value =
            key.firstLaunchRule == Rule::DayOfYear ? std::string_view(today) : key.firstLaunch;
        const std::string stored = SecurePlayerPrefs::GetSecurityValue(key.name);
        if (!stored.empty()) {
            ++kept;
            // A first run cut short left first-launch values only (any day
            // for "LaunchDay"); anything else is a player's own.
            progress = progress || (key.firstLaunchRule == Rule::Value && stored != value);
            continue;
        }
        SecurePlayerPrefs::SetString(key.name, value);
        ++filled;
    }
    // "FirstLaunch" goes last: a store that applies the batch in order and
    // is cut short does it all again on the next run.
    SecurePlayerPrefs::SetInt(VemoData::FirstLaunch, 1);
    firstRun.Commit();
    if (progress) {
        engine::Log("Vemo: the save store holds progress but no first-launch mark: kept the " +
                    std::to_string(kept) + " stored values, gave the " + std::to_string(filled) +
                    " missing keys their first-launch values");
    }
    return !progress;
}

}  // namespace vemo
