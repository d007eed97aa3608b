/*
 * Turns a text script of one command per line into input events, scene loads, checks and output
 * files for a running engine, on a clock moved by hand. A script is parsed in full before its
 * first command runs, so a mistake on the last line stops it before the game has been touched.
 * Commands then run in order, and those that send input also run one frame, so the game has
 * reacted before the next line. The pointer's position, kind and pressed state are kept between
 * commands, as is the signal that interrupted a run. The first failure ends the script and is
 * reported with its line.
 */
#include "platform/engine/ScriptRunner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"

namespace vemo::engine {
namespace {

// Splits on spaces and tabs and yields no empty words, so a blank line gives an empty list. The
// words are views into the caller's text, valid only as long as that text; Parse also uses their
// addresses to find where they stood in the line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') {
            ++j;
        }
        if (j > i) {
            words.push_back(line.substr(i, j - i));
        }
        i = j;
    }
    return words;
}

// The whole word must be a finite number: "12px" stops before its end and "inf" parses but is not
// finite, so both are refused. from_chars ignores the locale, so the decimal sign is a point on
// any machine.
bool Number(std::string_view word, double& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string Quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

// Failures that belong to no line, such as a script file that cannot be opened, come out without
// the "line N: " prefix.
std::string ScriptResult::Message() const {
    if (ok) {
        return "script ran through (" + std::to_string(commandsRun) + " commands)";
    }
    return line > 0 ? "line " + std::to_string(line) + ": " + error : error;
}

ScriptRunner::ScriptRunner(Engine& engine, ManualClock& clock, std::filesystem::path outputFolder)
    : engine_(engine), clock_(clock), output_(std::move(outputFolder)) {}

// Keeps output inside the output folder. Execute joins the name to that folder without a second
// look, and joining an absolute path would replace the folder altogether. ".png" alone is refused
// because something must stand before the extension, and "a..b.png" because ".." is barred
// anywhere.
bool ScriptRunner::IsBareFileName(std::string_view name, std::string_view extension) {
    // The length test comes first: it turns away an empty name before front() reads it, and keeps
    // the subtraction from wrapping below zero.
    if (name.size() <= extension.size() || name.front() == '.' ||
        name.substr(name.size() - extension.size()) != extension) {
        return false;
    }
    for (char c : name) {
        // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be
        // negative there and be taken for control characters.
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return name.find("..") == std::string_view::npos;
}

// Appends the commands to `out` and stops at the first bad line. Commands from earlier lines are
// then already in `out`, so a caller must look at the result before using them.
ScriptResult ScriptRunner::Parse(std::string_view text, std::vector<ScriptCommand>& out) {
    using Kind = ScriptCommand::Kind;
    ScriptResult result;
    int lineNumber = 0;
    size_t start = 0;
    // "<=" lets a start equal to the size through: an empty text, or one ending in a newline, has
    // one last empty line, which ends the loop below.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A "#" starts a comment wherever it stands, also inside the text of type and log: "log a
        // # b" logs "a".
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        // Files with CRLF endings leave a "\r" here. Words does not split on it, so "quit\r" would
        // be an unknown command.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::vector<std::string_view> w = Words(line);
        if (w.empty()) {
            if (end == text.size()) {
                break;
            }
            continue;
        }
        // Records the failure in `result` and also returns it, so a branch can write "return
        // fail(...)". needArgs drops the returned copy, and its callers return `result`
        // themselves.
        auto fail = [&](std::string why) {
            result.ok = false;
            result.line = lineNumber;
            result.error = std::move(why);
            return result;
        };
        const std::string_view verb = w[0];
        size_t args = w.size() - 1;
        auto needArgs = [&](size_t n, const char* usage) -> bool {
            if (args != n) {
                fail(std::string(verb) + ": expected \"" + usage + "\"");
                return false;
            }
            return true;
        };
        ScriptCommand c;
        c.line = lineNumber;
        if (verb == "wait") {
            if (!needArgs(1, "wait SECONDS")) {
                return result;
            }
            c.kind = Kind::Wait;
            if (!Number(w[1], c.seconds) || c.seconds < 0 || c.seconds > MaxWaitSeconds) {
                return fail("wait: " + Quote(w[1]) + " is not a number of seconds from 0 to " +
                            std::to_string(static_cast<int>(MaxWaitSeconds)));
            }
        } else if (verb == "press" || verb == "drag") {
            // A press is a finger's unless it names the mouse or a pen.
            if (verb == "press" && args == 3) {
                if (w[3] == "mouse") {
                    c.pointer = PointerKind::Mouse;
                } else if (w[3] == "pen") {
                    // "touch" passes without an assignment, leaving the command's default pointer
                    // kind.
                    c.pointer = PointerKind::Pen;
                } else if (w[3] != "touch") {
                    return fail("press: " + Quote(std::string(w[3])) +
                                " is not touch, mouse or pen");
                }
                args = 2;
            }
            if (!needArgs(2, verb == "press" ? "press X Y [touch|mouse|pen]" : "drag X Y")) {
                return result;
            }
            c.kind = verb == "press" ? Kind::Press : Kind::Drag;
            double x = 0, y = 0;
            // The range is checked while the values are still doubles, before they are narrowed to
            // float.
            if (!Number(w[1], x) || !Number(w[2], y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6) {
                return fail(std::string(verb) + ": " +
                            Quote(std::string(w[1]) + " " + std::string(w[2])) +
                            " is not a canvas position (two numbers)");
            }
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
        } else if (verb == "wheel") {
            if (!needArgs(3, "wheel X Y NOTCHES")) {
                return result;
            }
            c.kind = Kind::Wheel;
            double x = 0, y = 0, n = 0;
            if (!Number(w[1], x) || !Number(w[2], y) || !Number(w[3], n) || std::fabs(x) > 1e6 ||
                std::fabs(y) > 1e6 || std::fabs(n) > 1000) {
                return fail(
                    "wheel: " +
                    Quote(std::string(w[1]) + " " + std::string(w[2]) + " " + std::string(w[3])) +
                    " is not a canvas position and a number of notches (-1000 to 1000)");
            }
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
            c.notches = static_cast<float>(n);
        } else if (verb == "release") {
            if (!needArgs(0, "release")) {
                return result;
            }
            c.kind = Kind::Release;
        } else if (verb == "key") {
            if (!needArgs(1, "key NAME")) {
                return result;
            }
            // Escape is the back key on the desktop, so both names send it.
            if (w[1] == "back" || w[1] == "escape") {
                c.kind = Kind::KeyBack;
            } else if (const std::optional<KeyPress> press = ParseKeyPress(w[1])) {
                c.kind = Kind::Key;
                c.key = *press;
            } else {
                return fail("key: unknown key " + Quote(w[1]) +
                            " (back, escape, tab, return, space, up, down, left, right, a letter; "
                            "ctrl+ and shift+ in front)");
            }
        } else if (verb == "type" || verb == "log") {
            if (args == 0) {
                return fail(std::string(verb) + ": expected \"" + std::string(verb) + " TEXT\"");
            }
            // Everything after the verb, inner spaces kept.
            const size_t from = static_cast<size_t>(w[1].data() - line.data());
            const size_t to = static_cast<size_t>(w.back().data() + w.back().size() - line.data());
            c.kind = verb == "type" ? Kind::Type : Kind::Log;
            c.name = std::string(line.substr(from, to - from));
            if (!IsValidUtf8(c.name)) {
                return fail(std::string(verb) + ": the text is not UTF-8");
            }
        } else if (verb == "focus") {
            if (!needArgs(1, "focus lost|gained")) {
                return result;
            }
            if (w[1] != "lost" && w[1] != "gained") {
                return fail("focus: expected \"lost\" or \"gained\", not " + Quote(w[1]));
            }
            c.kind = Kind::Focus;
            c.gained = w[1] == "gained";
        } else if (verb == "clock") {
            if (!needArgs(1, "clock YYYY-MM-DDTHH:MM:SS")) {
                return result;
            }
            c.kind = Kind::Clock;
            if (!DateTime::Parse(std::string(w[1]), c.time)) {
                return fail("clock: " + Quote(w[1]) + " is not a date-time YYYY-MM-DDTHH:MM:SS");
            }
        } else if (verb == "scene" || verb == "expect-scene") {
            if (!needArgs(1, verb == "scene" ? "scene NAME" : "expect-scene NAME")) {
                return result;
            }
            c.kind = verb == "scene" ? Kind::Scene : Kind::ExpectScene;
            // Whether such a scene exists is not looked at here; an unknown name comes to light
            // when the command runs.
            c.name = std::string(w[1]);
        } else if (verb == "screenshot" || verb == "dump") {
            const bool shot = verb == "screenshot";
            if (!needArgs(1, shot ? "screenshot NAME.png" : "dump NAME.json")) {
                return result;
            }
            c.kind = shot ? Kind::Screenshot : Kind::Dump;
            c.name = std::string(w[1]);
            // Checked at parse time, so a bad name on a late line is reported before the commands
            // ahead of it have run.
            if (!IsBareFileName(c.name, shot ? ".png" : ".json")) {
                return fail(
                    std::string(verb) + ": " + Quote(c.name) + " must be a bare file name " +
                    (shot ? "ending in .png" : "ending in .json") + " (no folders, no \"..\")");
            }
        } else if (verb == "close") {
            if (!needArgs(0, "close")) {
                return result;
            }
            c.kind = Kind::Close;
        } else if (verb == "quit") {
            if (!needArgs(0, "quit")) {
                return result;
            }
            c.kind = Kind::Quit;
        } else {
            return fail("unknown command " + Quote(verb));
        }
        out.push_back(std::move(c));
        if (end == text.size()) {
            break;
        }
    }
    return result;
}

// Errors found here are about the file and set no line; once the text is read, the result is that
// of Run.
ScriptResult ScriptRunner::RunFile(const std::filesystem::path& file) {
    ScriptResult r;
    r.ok = false;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        r.error = "cannot read script " + file.string() + ": no such file";
        return r;
    }
    if (std::filesystem::is_directory(status)) {
        r.error = "cannot read script " + file.string() + ": it is a folder";
        return r;
    }
    // Asked before opening, since opening a named pipe, for one, could block until something
    // writes to it.
    if (!std::filesystem::is_regular_file(status)) {
        r.error = "cannot read script " + file.string() + ": not a regular file";
        return r;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        r.error = "cannot read script " + file.string();
        return r;
    }
    // Read up to one byte more than the limit, so that a file that grew since
    // the size was looked at is still caught; a piece at a time, as a script
    // is mostly a few lines.
    std::string text;
    std::array<char, 16 * 1024> piece;
    // The condition keeps the requested count at 1 or more: with exactly MaxScriptBytes read, one
    // further byte is asked for, and getting it proves the file too large.
    while (in && text.size() <= MaxScriptBytes) {
        in.read(piece.data(), static_cast<std::streamsize>(
                                  std::min(piece.size(), MaxScriptBytes + 1 - text.size())));
        // The last read usually comes up short and sets the fail bit, yet its bytes are valid, so
        // they are appended before the loop tests the stream.
        text.append(piece.data(), static_cast<size_t>(in.gcount()));
    }
    // bad() rather than fail(), because reaching the end of the file in the loop above also sets
    // the fail bit.
    if (in.bad()) {
        r.error = "cannot read script " + file.string();
        return r;
    }
    if (text.size() > MaxScriptBytes) {
        r.error = "cannot read script " + file.string() + ": larger than " +
                  std::to_string(MaxScriptBytes) + " bytes";
        return r;
    }
    return Run(text);
}

ScriptResult ScriptRunner::Run(std::string_view text) {
    std::vector<ScriptCommand> commands;
    ScriptResult result = Parse(text, commands);
    if (!result.ok) {
        return result;
    }
    // Cleared for each run, so a signal that stopped an earlier script does not stop this one. The
    // pointer state is not reset.
    stoppedBy_ = 0;
    for (const ScriptCommand& c : commands) {
        if (Interrupted()) {
            result.ok = false;
            result.line = c.line;
            result.signal = stoppedBy_;
            result.error = "stopped by signal " + std::to_string(stoppedBy_) + " before this line";
            return result;
        }
        // Ends the script as a success and counts as a command, without telling the engine to
        // quit.
        if (c.kind == ScriptCommand::Kind::Quit) {
            ++result.commandsRun;
            break;
        }
        std::string error;
        const bool ran = Execute(c, error);
        // Must come before the test of `ran`: a wait cut short by a signal still returns true and
        // would otherwise be counted as a finished command.
        if (stoppedBy_ != 0) {
            result.ok = false;
            result.line = c.line;
            result.signal = stoppedBy_;
            result.error = "stopped by signal " + std::to_string(stoppedBy_) + " during this line";
            return result;
        }
        if (!ran) {
            result.ok = false;
            result.line = c.line;
            result.error = std::move(error);
            return result;
        }
        ++result.commandsRun;
        // A quit by the game is a success too: the lines after it, expect-scene included, are not
        // run.
        if (engine_.QuitRequested()) {
            Log("script: the game quit at line " + std::to_string(c.line));
            break;
        }
    }
    return result;
}

// Remembers the first non-zero signal and does not ask again, so Run still sees what the loop in a
// wait picked up. With no interrupt function set, nothing interrupts the script.
bool ScriptRunner::Interrupted() {
    if (stoppedBy_ == 0 && interrupt_) {
        stoppedBy_ = interrupt_();
    }
    return stoppedBy_ != 0;
}

// The clock moves first, so whatever reads it during the frame gets the time this frame stands
// for. Both take the same fixed step, which makes a script independent of real time.
void ScriptRunner::Frame() {
    clock_.Advance(FrameSeconds);
    engine_.RunFrame(FrameSeconds);
}

// Sends one event and runs a frame on it, so a press and the release after it land in different
// frames. The pointer kind is that of the latest press, so a drag or release belongs to the same
// kind of pointer.
void ScriptRunner::Inject(InputEvent::Type type, float x, float y) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.pointer = pointerKind_;
    engine_.HandleEvent(e);
    Frame();
}

// Returns false with `error` filled when the command fails. An interrupted wait returns true; Run
// tells it apart by stoppedBy_.
bool ScriptRunner::Execute(const ScriptCommand& c, std::string& error) {
    using Kind = ScriptCommand::Kind;
    using Type = InputEvent::Type;
    switch (c.kind) {
        case Kind::Wait: {
            // Whole frames; a wait shorter than a frame still runs one.
            const auto frames = static_cast<long>(std::ceil(c.seconds / FrameSeconds - 1e-6));
            // Quit and interrupt are asked before each frame, so even a long wait ends within a
            // frame of either.
            for (long i = 0; i < frames && !engine_.QuitRequested() && !Interrupted(); ++i) {
                Frame();
            }
            return true;
        }
        case Kind::Press:
            pointerX_ = c.x;
            pointerY_ = c.y;
            pointerDown_ = true;
            pointerKind_ = c.pointer;
            Inject(Type::PointerDown, c.x, c.y);
            return true;
        case Kind::Drag:
            // This depends on what ran before, so it cannot be caught while parsing.
            if (!pointerDown_) {
                error = "drag: the pointer is not pressed (press X Y first)";
                return false;
            }
            pointerX_ = c.x;
            pointerY_ = c.y;
            Inject(Type::PointerMove, c.x, c.y);
            return true;
        case Kind::Release:
            if (!pointerDown_) {
                error = "release: the pointer is not pressed";
                return false;
            }
            pointerDown_ = false;
            // A release has no position of its own and happens where the pointer last was: after
            // "press 10 20" and "drag 30 40" it is sent at 30, 40.
            Inject(Type::PointerUp, pointerX_, pointerY_);
            return true;
        case Kind::Wheel: {
            // Built by hand because Inject carries no notches. The remembered pointer position is
            // left alone, so scrolling elsewhere during a drag does not move the later release.
            InputEvent e;
            e.type = Type::Wheel;
            e.x = c.x;
            e.y = c.y;
            e.wheel = c.notches;
            engine_.HandleEvent(e);
            Frame();
            return true;
        }
        case Kind::KeyBack:
            Inject(Type::Back, 0, 0);
            return true;
        case Kind::Key: {
            InputEvent e;
            e.type = Type::Key;
            e.key = c.key;
            engine_.HandleEvent(e);
            Frame();
            return true;
        }
        case Kind::Type: {
            InputEvent e;
            e.type = Type::Text;
            e.text = c.name;
            engine_.HandleEvent(e);
            Frame();
            return true;
        }
        case Kind::Close:
            // Unlike the quit command, this goes to the engine as an event, and the script carries
            // on unless the engine then reports a quit.
            Inject(Type::Quit, 0, 0);
            return true;
        case Kind::Focus:
            Inject(c.gained ? Type::FocusGained : Type::FocusLost, 0, 0);
            return true;
        case Kind::Clock:
            // Runs no frame, so the game first meets the new time in the frame of a later command.
            clock_.SetNow(c.time);
            return true;
        case Kind::Scene:
            // Two stages can fail: the request may be refused at once, or be accepted and fail
            // while loading in the frame below.
            if (!engine_.LoadScene(c.name)) {
                error = "scene: cannot load " + Quote(c.name) +
                        (engine_.LastLoadError().empty() ? "" : ": " + engine_.LastLoadError());
                return false;
            }
            Frame();  // the load happens at the start of the next frame
            // A failed reload of the active scene leaves its name in place:
            // the load's own error tells.
            if (engine_.ActiveSceneName() != c.name || !engine_.LastLoadError().empty()) {
                error = "scene: " + Quote(c.name) + " did not load" +
                        (engine_.LastLoadError().empty() ? "" : ": " + engine_.LastLoadError());
                return false;
            }
            return true;
        case Kind::ExpectScene:
            if (engine_.ActiveSceneName() != c.name) {
                error = "expect-scene: active scene is " + Quote(engine_.ActiveSceneName()) +
                        ", not " + Quote(c.name);
                return false;
            }
            return true;
        case Kind::Screenshot: {
            if (engine_.FrameCount() == 0) {
                Frame();  // nothing drawn yet: draw the scene as it stands
            }
            std::error_code ec;
            // The error code is not looked at: if the folder could not be made, the write that
            // follows fails and reports it.
            std::filesystem::create_directories(output_, ec);
            const std::filesystem::path file = output_ / c.name;
            if (!engine_.GetBackend().SaveScreenshot(file)) {
                error = "screenshot: cannot write " + file.string() + " (see the log)";
                return false;
            }
            return true;
        }
        case Kind::Dump: {
            std::error_code ec;
            std::filesystem::create_directories(output_, ec);
            // Runs no frame first, so the dump shows the scene as the previous command left it. On
            // failure the writer fills `error`, and the command's name is put in front.
            if (!WriteFileAtomically(output_ / c.name, engine_.DumpActiveScene().dump(2) + "\n",
                                     error)) {
                error = "dump: " + error;
                return false;
            }
            return true;
        }
        case Kind::Log:
            // No frame: a watcher outside the game sees the line at this
            // point of the session (the memory bench samples there).
            Log("script: " + c.name);
            return true;
        // Run ends the script at a quit before calling this function.
        case Kind::Quit:
            return true;
    }
    return true;
}

}  // namespace vemo::engine
