// Scripted runs of the game: plain text, one command a line, driving the
// engine on a stepped clock with injected input. The headless end-to-end
// tests and demos are such scripts.
//
// The commands (wait, press, drag, release, wheel, key, type, focus, close,
// clock, scene, expect-scene, screenshot, dump, log, quit) are described once, in
// app/vemo/README.md under "Scripts"; a command added here is added there.
//
// Every input command runs one frame so that the engine sees it. Files go to
// the output folder by bare name only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/engine/Clock.h"

namespace vemo::engine {

class Engine;

struct ScriptCommand {
    enum class Kind : uint8_t {
        Wait,
        Press,
        Drag,
        Release,
        Wheel,
        KeyBack,
        Key,
        Type,
        Close,
        Focus,
        Clock,
        Scene,
        ExpectScene,
        Screenshot,
        Dump,
        Log,
        Quit,
    };
    Kind kind = Kind::Wait;
    int line = 0;
    double seconds = 0;
    float x = 0, y = 0;
    PointerKind pointer = PointerKind::Touch;  // Press
    float notches = 0;
    bool gained = false;
    KeyPress key{};  // Key
    DateTime time;
    std::string name;  // scene or file name; Type, Log: the text
};

struct ScriptResult {
    bool ok = true;
    int line = 0;       // of the failing command
    std::string error;  // why it failed
    int commandsRun = 0;
    int signal = 0;  // the signal that stopped the run, if one did
    // "line 12: expect-scene: active scene is \"Main\", not \"Play\""
    std::string Message() const;
};

class ScriptRunner {
public:
    static constexpr double FrameSeconds = 1.0 / 60.0;
    // Longest single wait, so that a typo cannot hang a test run for hours.
    static constexpr double MaxWaitSeconds = 3600.0;
    // Largest script file read (a script is a few hundred lines).
    static constexpr size_t MaxScriptBytes = size_t{1} << 20;

    // `clock` must be the clock the engine was built with; screenshots and
    // dumps go into `outputFolder`.
    ScriptRunner(Engine& engine, ManualClock& clock, std::filesystem::path outputFolder);

    // Reads a whole script; the first bad line ends it with its line number.
    static ScriptResult Parse(std::string_view text, std::vector<ScriptCommand>& out);
    // Parses, then runs; nothing runs when the script does not parse.
    ScriptResult Run(std::string_view text);
    // A regular file of at most MaxScriptBytes; a folder, a device or a pipe
    // is refused, not read.
    ScriptResult RunFile(const std::filesystem::path& file);

    // Asked before every command and every frame: a signal number stops the
    // run there as a failure (never "ran through"), 0 lets it go on.
    void SetInterruptCheck(std::function<int()> check) { interrupt_ = std::move(check); }

    // True when `name` is a plain file name with the extension: no folder,
    // no "..", nothing hidden.
    static bool IsBareFileName(std::string_view name, std::string_view extension);

private:
    bool Execute(const ScriptCommand& c, std::string& error);
    void Frame();
    bool Interrupted();  // and remembers the signal
    void Inject(InputEvent::Type type, float x, float y);

    Engine& engine_;
    ManualClock& clock_;
    std::filesystem::path output_;
    float pointerX_ = 0, pointerY_ = 0;
    bool pointerDown_ = false;
    PointerKind pointerKind_ = PointerKind::Touch;
    std::function<int()> interrupt_;
    int stoppedBy_ = 0;
};

}  // namespace vemo::engine
