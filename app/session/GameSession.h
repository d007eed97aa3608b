// One run of the game, the same on the desktop and in a browser: what the
// constructor installs (the save store, or a stand-in that tells the player
// progress will not be kept; the clock; the engine with the game's
// behaviours, the store's notices and the dice; the platform's online
// services) the destructor takes out again, in the reverse order. The
// entries (app/vemo/main.cpp, app/web/WebMain.cpp) keep only their loops and
// their platform parts, and call Step once a frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/vemo/Settings.h"
#include "platform/engine/MemoryPreferenceStore.h"

namespace vemo::engine {
class Backend;
class Clock;
class Engine;
class PreferenceStore;
}  // namespace vemo::engine

namespace vemo {
class ScopedGameRandom;
}

namespace vemo::app {

// The online services a platform wires in for the session (the desktop's
// cloud folder, the browser's page-local account).
class SessionServices {
public:
    virtual ~SessionServices() = default;
    // A session that opens past the title screen (a level link, a demo) signs
    // in and syncs as the title screen would.
    virtual void SignInDirectly() = 0;
    // The way out: lets the work that carries progress end (see
    // SavedGames::SetLeaving). Nothing by default.
    virtual void Finish() {}
};

class GameSession {
public:
    struct Parts {
        engine::Backend& backend;
        engine::Clock& clock;
        // The save store; null when it could not be opened (`storeProblem`
        // says why): a stand-in keeps the session's values in memory and the
        // player is told, once, that progress will not be kept.
        engine::PreferenceStore* store = nullptr;
        std::string storeProblem;
        std::filesystem::path dataFolder;
        // The dice's seed; none: a fresh one from the system.
        std::optional<uint64_t> seed;
        std::function<std::unique_ptr<SessionServices>(engine::Engine&)> services;
    };

    // Installs everything and asks for the opening scene (settings.scene,
    // with --pack/--level applied); the first Step builds it.
    GameSession(Parts parts, const Settings& settings);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    engine::Engine& Engine() { return *engine_; }

    // One frame of `dt` seconds.
    void Step(double dt);

    // After the first Step: whether the opening scene is on. When it is not,
    // the reason is logged; when it is and it is not the title screen, the
    // player is signed in as the title screen would.
    bool Opened();

    // The game ends as a player leaving it does: the focus goes (the playing
    // time is stored; only when the opening scene was on), the services finish what carries
    // progress, all in one commit of the store, and the banners go. No frame runs after it.
    void Leave();

    // Whether the save store in use is the stand-in.
    bool StoreIsStandIn() const { return standIn_ != nullptr; }

private:
    std::unique_ptr<engine::MemoryPreferenceStore> standIn_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<ScopedGameRandom> dice_;
    std::unique_ptr<SessionServices> services_;
    std::string scene_;
    bool requested_ = false;
    bool opened_ = false;
    bool left_ = false;
};

}  // namespace vemo::app
