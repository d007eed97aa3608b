/*
 * Every public call goes through Append, which opens, writes and closes the log each time, so no
 * handle or buffered text is kept between calls. Nothing is returned, so a write failure shows
 * only in the engine's log.
 */
#include "platform/clients/desktop/DesktopAnalytics.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace vemo::clients::desktop {

namespace fs = std::filesystem;

DesktopAnalytics::DesktopAnalytics(fs::path dataDir) : file_(std::move(dataDir) / FileName) {}

void DesktopAnalytics::Append(const std::string& kind, const nlohmann::json& fields) {
    std::error_code ec;
    // For a missing file file_size sets ec and returns the largest uintmax_t, so the ec test keeps
    // a first run from renaming nothing. A failed rename leaves the file growing.
    if (fs::file_size(file_, ec) >= RotateAt && !ec) {
        fs::path old = file_;
        old += ".1";
        fs::rename(file_, old, ec);
    }
    const nlohmann::ordered_json line = {
        {"time", engine::GetClock().Now().ToString()}, {"kind", kind}, {"fields", fields}};
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    // Texts from the game are UTF-8; anything else is replaced, never thrown.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    // One message for the life of this object; later calls still try to write.
    if (!out && !failed_) {
        failed_ = true;
        engine::Log("analytics: cannot write " + file_.string() + "; views are not counted");
    }
}

void DesktopAnalytics::StartSession() {
    Append("session", nlohmann::json::object());
}

void DesktopAnalytics::LogScreen(const std::string& screenName) {
    Append("screen", {{"name", screenName}});
}

void DesktopAnalytics::LogEvent(const std::string& category, const std::string& action,
                                const std::string& label, int64_t value) {
    Append("event",
           {{"category", category}, {"action", action}, {"label", label}, {"value", value}});
}

}  // namespace vemo::clients::desktop
