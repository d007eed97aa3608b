// vemo in a browser: the game's start-up on a page. The page calls main()
// once the data folder is read in from IndexedDB (pre.js); main() sets the
// game up as the desktop's does and hands the frames to the browser, which
// calls Frame before each repaint. Nothing here blocks: a frame with nothing
// to do returns at once, and the page's events come between frames.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/session/GameSession.h"
#include "app/vemo/Settings.h"
#include "app/web/WebServices.h"
#include "core/SecurePlayerPrefs.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "platform/web/Browser.h"
#include "platform/web/WebBackend.h"
#include "platform/web/WebShareSheet.h"
#include "platform/web/WebSite.h"
#include "platform/web/WebStore.h"
#include "screens/AdSlots.h"

namespace vemo::web {
namespace {

struct Game {
    engine::SystemClock clock;
    std::unique_ptr<WebStore> store;
    std::unique_ptr<WebBackend> backend;
    std::unique_ptr<app::GameSession> session;
    double last = 0;
    bool idle = false;
    double wakeAt = 0;  // clock seconds when an idle game has timed work due
    bool closed = false;
};

// The page owns the game for as long as it is open: never destroyed.
Game* game = nullptr;

void Close() {
    Game& g = *game;
    g.closed = true;
    // The exit dialog's end, as on the desktop: the banners go; every
    // setting and all progress were stored as they were made.
    AdSlots::DestroyAll();
    if (g.store) {
        g.store->Flush();
    }
    emscripten_cancel_main_loop();
    vemo_web_closed();
}

// One frame, unless the game is idle and nothing came: no input, no timed
// sequence due, no redraw asked for. `force` runs it whatever (the page is
// being hidden and the game must hear of it before the browser stops
// calling us).
void Step(bool force) {
    Game& g = *game;
    if (g.closed) {
        return;
    }
    const double now = g.clock.Seconds();
    // An answer the browser delivered (a server call, a share) is work too.
    if (!force && g.idle && now < g.wakeAt && !g.backend->HasWork() &&
        engine::MainThreadQueue::Main().Empty()) {
        return;
    }
    double dt = now - g.last;
    g.last = now;
    // A hitch (a tab in the background, a debugger) is not played back as
    // one huge step; time spent idle is, so timed waits stay on time.
    if (!g.idle) {
        dt = std::min(dt, 0.25);
    }
    g.session->Step(dt);
    if (g.store) {
        g.store->Flush();
    }
    engine::Engine& engine = g.session->Engine();
    vemo_web_frame_drawn(engine.ActiveSceneName().c_str());
    const bool redraw = g.backend->TakeRedrawRequest();
    g.idle = !engine.IsAnimating() && !redraw;
    if (g.idle) {
        const double wake = std::min(engine.SecondsUntilNextWake(), g.backend->TickAudio());
        g.wakeAt = std::isinf(wake) ? std::numeric_limits<double>::infinity() : now + wake;
    }
    if (engine.QuitRequested()) {
        Close();
    }
}

void Frame() {
    Step(false);
}

std::vector<std::string> PageArguments() {
    std::vector<std::string> out;
    char* text = vemo_web_arguments();
    std::string all = text ? text : "";
    std::free(text);
    size_t start = 0;
    while (!all.empty() && start <= all.size()) {
        const size_t end = std::min(all.find('\n', start), all.size());
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

int Start() {
    // A link may open a level or a scene (?pack=joy&level=3, ?scene=...);
    // anything else in it is not ours to read.
    const std::vector<std::string> words = PageArguments();
    const std::vector<std::string_view> args(words.begin(), words.end());
    app::Settings settings;
    std::string error;
    if (!app::ParseSettings(args, settings, error)) {
        engine::Log("vemo: the page address asks for something the game does not know (" + error +
                    "): starting as usual");
        settings = app::Settings{};
    }

    game = new Game;
    Game& g = *game;
    engine::Resources::SetRoot(kContentFolder);
    std::string storeError;
    std::unique_ptr<engine::SqlitePreferenceStore> sqlite =
        engine::SqlitePreferenceStore::Open(kDataFolder, &storeError);
    if (sqlite) {
        g.store = std::make_unique<WebStore>(std::move(sqlite));
    }
    g.backend = std::make_unique<WebBackend>();
    // Without a store the session plays on a stand-in that tells the player
    // progress will not be kept, as the desktop does.
    g.session = std::make_unique<app::GameSession>(
        app::GameSession::Parts{*g.backend, g.clock, g.store.get(), storeError, kDataFolder,
                                std::nullopt,
                                [server = settings.server](engine::Engine& engine) {
                                    return std::make_unique<WebServices>(engine, server);
                                }},
        settings);
    g.last = g.clock.Seconds();
    Step(true);
    if (!g.session->Opened()) {
        Close();
        return 1;
    }
    vemo_web_install_page_hooks();
    // The browser calls Frame before each repaint; main() returns and the
    // game lives on in the page.
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

}  // namespace
}  // namespace vemo::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void vemo_web_on_page_hidden() {
    using vemo::web::game;
    if (!game || game->closed) {
        return;
    }
    // The browser may stop calling frames now (or end the page): the game
    // loses focus in a frame of its own, and what it wrote goes to IndexedDB.
    game->backend->PageVisible(false);
    vemo::web::Step(true);
}

EMSCRIPTEN_KEEPALIVE void vemo_web_on_page_shown() {
    using vemo::web::game;
    if (game && !game->closed) {
        game->backend->PageVisible(true);
    }
}

EMSCRIPTEN_KEEPALIVE void vemo_web_on_back() {
    using vemo::web::game;
    if (game && !game->closed) {
        game->backend->BackPressed();
    }
}

EMSCRIPTEN_KEEPALIVE void vemo_web_flush() {
    using vemo::web::game;
    if (game && game->store) {
        game->store->Flush();
    }
}

EMSCRIPTEN_KEEPALIVE void vemo_web_step_aside() {
    using vemo::web::game;
    if (!game || game->closed) {
        return;
    }
    // As when the page is hidden (the playing time is stored), then ended:
    // from here on only the other tab writes the saved game.
    game->backend->PageVisible(false);
    vemo::web::Step(true);
    vemo::engine::Log("vemo: the game goes on in another tab");
    vemo::web::Close();
}

EMSCRIPTEN_KEEPALIVE void vemo_web_on_file_arrived(const char* path, int ok) {
    using vemo::web::game;
    if (!game || game->closed) {
        return;
    }
    if (ok) {
        game->backend->FontFilesChanged();
    } else {
        vemo::engine::Log(std::string("fonts: ") + path +
                          " could not be fetched: its texts are not drawn until it can");
    }
}

EMSCRIPTEN_KEEPALIVE void vemo_web_on_shared(int id, int how) {
    if (vemo::web::WebShareSheet* sheet = vemo::web::WebShareSheet::Current()) {
        sheet->Finished(id, how);
    }
}

// For the page's diagnostics and its tests: a stored whole number, read
// through the game's own store (its entries are encrypted), or `fallback`.
EMSCRIPTEN_KEEPALIVE int vemo_web_stored_int(const char* key, int fallback) {
    using vemo::web::game;
    if (!game || !game->store) {
        return fallback;
    }
    return vemo::SecurePlayerPrefs::GetInt(key, fallback);
}

EMSCRIPTEN_KEEPALIVE void vemo_web_on_persisted() {
    using vemo::web::game;
    if (game && game->store) {
        game->store->Persisted();
    }
}

EMSCRIPTEN_KEEPALIVE void vemo_web_on_persist_failed(const char* why) {
    using vemo::web::game;
    vemo::engine::Log(std::string("Vemo: the browser did not keep the saved game (") + why +
                      "): it is kept in this page and written again at the next change");
    if (game && game->store) {
        game->store->PersistFailed(why);
        game->idle = false;  // a frame, so the player is told now
    }
}
}

int main() {
    try {
        return vemo::web::Start();
    } catch (const std::exception& e) {
        std::cerr << "vemo: " << e.what() << "\n";
        return 1;
    }
}
