// vemo: the game. A window by default; --headless draws offscreen for
// scripted runs and CI. See app/vemo/README.md for the options and scripts.
#include <signal.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "app/session/GameSession.h"
#include "app/vemo/DataFolderLock.h"
#include "app/vemo/OnlineServices.h"
#include "app/vemo/Settings.h"
#include "core/SecurePlayerPrefs.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/LatestJobWorker.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/ScriptRunner.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/WindowPlace.h"

namespace vemo::app {
namespace {

// The stop signal that arrived (SIGTERM, SIGINT, SIGHUP: a closed terminal
// stops the game as a stop request does), 0 while none has.
volatile std::sig_atomic_t stopSignal = 0;

// The first stop signal asks the game to end the way a quit does, storing
// progress; a second one, while that is under way, ends the process at once.
extern "C" void OnStopSignal(int sig) {
    if (stopSignal != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    stopSignal = sig;
}

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a wait for events returns at once
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

const char* SignalName(int sig) {
    return sig == SIGTERM  ? "SIGTERM"
           : sig == SIGINT ? "SIGINT"
           : sig == SIGHUP ? "SIGHUP"
                           : "a signal";
}

constexpr const char* LogFileName = "vemo.log";
constexpr std::uintmax_t LogFileLimit = 1u << 20;

// Log lines go to standard error and to the data folder's log file; a log
// grown past its limit is kept once as vemo.log.1.
class LogFile {
public:
    explicit LogFile(const std::filesystem::path& dir) {
        const auto file = dir / LogFileName;
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) > LogFileLimit && !ec) {
            std::filesystem::rename(file, dir / (std::string(LogFileName) + ".1"), ec);
        }
        out_.open(file, std::ios::app);
        engine::SetLogSink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            std::cerr << line << '\n';
            if (out_) {
                out_ << line << '\n';
                out_.flush();
            }
        });
    }
    ~LogFile() { engine::SetLogSink({}); }

private:
    std::mutex mutex_;
    std::ofstream out_;
};

// Content next to an installed executable wins over the source tree's.
void FindContent() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const auto& candidate : {exe.parent_path() / "content",
                                      exe.parent_path() / ".." / "share" / "vemo" / "content"}) {
            if (std::filesystem::is_directory(candidate / "scenes", ec)) {
                engine::Resources::SetRoot(std::filesystem::weakly_canonical(candidate, ec));
                std::fprintf(stderr, "vemo: content from %s\n",
                             engine::Resources::Root().string().c_str());
                return;
            }
        }
    }
}

// The interactive loop: frames at up to 60 per second, paced by vsync where
// the renderer has it; when nothing moves and no input comes, it sleeps in
// the event queue until something does (or a timed sequence is due).
void Play(GameSession& session, sdl::SdlBackend& backend, engine::SystemClock& clock) {
    engine::Engine& engine = session.Engine();
    using namespace std::chrono;
    double last = clock.Seconds();
    bool idle = false;
    auto nextFrame = steady_clock::now();
    while (!engine.QuitRequested() && stopSignal == 0) {
        const double now = clock.Seconds();
        double dt = now - last;
        last = now;
        // A hitch (a debugger, a dragged window) is not played back as one
        // huge step; time spent idle is, so timed waits stay on time.
        if (!idle) {
            dt = std::min(dt, 0.25);
        }
        session.Step(dt);
        const bool redraw = backend.TakeRedrawRequest();
        idle = !engine.IsAnimating() && !redraw;
        if (idle) {
            const double wake = engine.SecondsUntilNextWake();
            backend.WaitForEvents(std::isinf(wake) ? 1.0 : std::clamp(wake, 0.001, 1.0));
            nextFrame = steady_clock::now();
            continue;
        }
        // Vsync paces an accelerated window; where there is none (software
        // renderer, a virtual display) sleep out the rest of the frame. With
        // vsync the deadline sits a little early so it never costs a vblank.
        const int fps = engine.TargetFrameRate() > 0 ? engine.TargetFrameRate() : 60;
        const double period = 1.0 / (backend.Accelerated() ? fps + 4 : fps);
        nextFrame += duration_cast<steady_clock::duration>(duration<double>(period));
        const auto t = steady_clock::now();
        if (nextFrame > t) {
            std::this_thread::sleep_until(nextFrame);
        } else {
            nextFrame = t;
        }
    }
}

// Start-up work done on a thread of its own, joined when it goes out of scope.
class Beside {
public:
    explicit Beside(void (*work)()) : thread_(work) {}
    ~Beside() { thread_.join(); }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

private:
    std::thread thread_;
};

int Run(const Settings& settings) {
    // The save store's keys are derived from its pass phrases, slowly on
    // purpose: that runs beside the opening of the store and the display,
    // and the first read of the store waits for it if it must.
    // So is the desktop's font configuration, read before the first text.
    const Beside deriveKeys([] { SecurePlayerPrefs::Cipher(); });
    const Beside readFonts([] { sdl::PrepareFontLookup(); });
    std::filesystem::path dataDir = settings.dataDir;
    if (dataDir.empty()) {
        dataDir = sdl::SdlBackend::DefaultDataDir();
    }
    if (dataDir.empty()) {
        std::cerr << "vemo: no folder for saved data: give one with --data-dir DIR\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!std::filesystem::is_directory(dataDir)) {
        std::cerr << "vemo: cannot use " << dataDir << " as the data folder"
                  << (ec ? ": " + ec.message() : "") << "\n";
        return 1;
    }
    const DataFolderLock lock(dataDir);
    if (lock.state() == DataFolderLock::State::Taken) {
        std::cerr << "vemo: the game is already running on the data folder " << dataDir
                  << (lock.holder().empty() ? "" : " (process " + lock.holder() + ")")
                  << ": one game per data folder; close that one, or give another folder "
                     "with --data-dir\n";
        return 1;
    }
    const std::filesystem::path shotDir =
        settings.screenshotDir.empty() ? dataDir : settings.screenshotDir;
    LogFile log(dataDir);
    if (lock.state() == DataFolderLock::State::Unavailable) {
        engine::Log("vemo: " + lock.problem() + "; going on without the one-game lock");
    }
    FindContent();
    std::string storeError;
    std::unique_ptr<engine::SqlitePreferenceStore> store =
        engine::SqlitePreferenceStore::Open(dataDir, &storeError);
    sdl::SdlOptions options;
    options.headless = settings.headless;
    options.width = settings.width;
    options.height = settings.height;
    // A window reopens as the player left it, unless a size was asked for.
    if (!settings.headless) {
        if (const std::optional<sdl::WindowPlace> place = sdl::ReadWindowPlace(dataDir)) {
            if (!settings.sizeGiven) {
                options.width = place->width;
                options.height = place->height;
            }
            options.fullscreen = place->fullscreen;
        }
    }
    sdl::SdlBackend backend(options);
    if (!settings.headless && backend.ShowsNothing()) {
        // Nothing would ever be seen (no window, or one on a video driver
        // without a display): say so instead of playing to no one.
        const std::string driver = backend.VideoDriver();
        engine::Log("vemo: no display to open a window on (" +
                    (backend.Headless() || driver.empty()
                         ? std::string("see above")
                         : "SDL's video driver \"" + driver + "\" shows nothing") +
                    "); run with --headless to play offscreen, as scripts and tests do");
        return 1;
    }

    engine::ManualClock steppedClock;
    engine::SystemClock systemClock;
    const bool scripted = !settings.script.empty();
    engine::Clock& clock = scripted ? static_cast<engine::Clock&>(steppedClock)
                                    : static_cast<engine::Clock&>(systemClock);
    if (scripted) {
        steppedClock.SetNow(systemClock.Now());
    }
    // Long answers (the level editor's verdict) are worked out on threads of
    // their own, except in a scripted run, whose every frame must come out
    // the same.
    engine::LatestJobWorker::AllowThreads(!scripted);
    int status = 0;
    {
        GameSession session({backend, clock, store.get(), storeError, dataDir, settings.seed,
                             [&](engine::Engine& engine) {
                                 return std::make_unique<OnlineServices>(
                                     engine, dataDir, settings.cloudDir, settings.server,
                                     settings.headless, scripted);
                             }},
                            settings);
        // The first frame builds the opening scene.
        if (scripted) {
            steppedClock.Advance(engine::ScriptRunner::FrameSeconds);
        }
        session.Step(scripted ? engine::ScriptRunner::FrameSeconds : 0.0);
        if (!session.Opened()) {
            status = 1;
        } else {
            if (scripted) {
                engine::ScriptRunner runner(session.Engine(), steppedClock, shotDir);
                runner.SetInterruptCheck([] { return static_cast<int>(stopSignal); });
                const engine::ScriptResult result = runner.RunFile(settings.script);
                engine::Log(settings.script.string() + ": " + result.Message());
                status = result.signal != 0 ? 128 + result.signal : result.ok ? 0 : 1;
            } else {
                Play(session, backend, systemClock);
            }
            if (!backend.Headless()) {
                std::string error;
                if (!sdl::WriteWindowPlace(
                        dataDir,
                        {backend.WindowedWidth(), backend.WindowedHeight(), backend.Fullscreen()},
                        error)) {
                    engine::Log("vemo: the window's size is not kept for next time: " + error);
                }
            }
        }
        session.Leave();
    }
    const bool saved = store && store->SaveAtExit();
    if (store && !saved) {
        engine::Log("vemo: progress made in this session could not all be saved: " +
                    store->Status().writeError);
        if (status == 0) {
            status = 1;
        }
    }
    // With no store at all nothing of the session was kept: a failure too.
    if (!store && status == 0) {
        engine::Log("vemo: nothing of this session was saved: " + storeError);
        status = 1;
    }
    if (const int sig = stopSignal; sig != 0) {
        engine::Log(std::string("vemo: stopped by ") + SignalName(sig) +
                    (saved ? ", progress stored" : ", progress not all stored (see above)"));
        return 128 + sig;
    }
    return status;
}

}  // namespace
}  // namespace vemo::app

int main(int argc, char** argv) {
    // A file-size limit makes writes fail like a full disk: the save store
    // reports that, rather than the game dying of the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string_view> args(argv + 1, argv + argc);
    vemo::app::Settings settings;
    std::string error;
    if (!vemo::app::ParseSettings(args, settings, error)) {
        std::cerr << "vemo: " << error << "\n" << vemo::app::Usage();
        return 2;
    }
    if (settings.help) {
        std::cout << vemo::app::Usage();
        return 0;
    }
    vemo::app::InstallStopSignals();
    try {
        return vemo::app::Run(settings);
    } catch (const std::exception& e) {
        std::cerr << "vemo: " << e.what() << "\n";
        return 1;
    }
}
