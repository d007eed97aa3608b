// The online services of the desktop game: the game services (the cloud
// folder, or a vemo-server when one is named),
// the analytics log and the share sheet, installed for the game's run, with
// the cloud save wired to the play screen's hooks.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/session/GameSession.h"

namespace vemo::engine {
class Engine;
}

namespace vemo::app {

class OnlineServices final : public SessionServices {
public:
    // `scripted`: a run on the stepped clock. Its cloud folder work is done in
    // place (the answers still come on a later frame), so a script sees the
    // same sync at the same frame however busy the machine is.
    OnlineServices(engine::Engine& engine, const std::filesystem::path& dataDir,
                   const std::filesystem::path& cloudDirOption, const std::string& serverOption,
                   bool headless, bool scripted);
    ~OnlineServices() override;
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    // A run that opens past the title screen (--pack/--level, --scene) signs
    // in and syncs as the title screen would.
    void SignInDirectly() override;

    // Leaves the cloud folder with everything asked of it (the exit).
    void Finish() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace vemo::app
