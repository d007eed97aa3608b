// Scripted runs over the engine's demo scene on the null back end.
#include "platform/engine/ScriptRunner.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/DemoBehaviours.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/NullBackend.h"
#include "tests/platform/engine/TempContent.h"
#include "tests/sdl/SdlTestSupport.h"

namespace vemo::engine {
namespace {

// One engine over the null back end, as `vemo --headless --script` builds it.
struct Session {
    // The runner works on this same engine and clock, and the demo's behaviours are registered
    // here, before any script can load a scene that uses them.
    explicit Session(const std::filesystem::path& out) : runner(engine, clock, out) {
        RegisterDemoBehaviours(engine);
    }
    // Members are built in the order they are declared: the back end and clock first, then the
    // engine that is given both, then the runner. Reordering them would hand an object to a
    // constructor before it exists.
    NullBackend backend;
    ManualClock clock;
    Engine engine{backend, clock};
    ScriptRunner runner;
};

class Script : public ::testing::Test {
protected:
    // Every call goes to the same session, so the active scene, the frame count and the clock
    // carry over from one script to the next within a test.
    ScriptResult Run(const std::string& text) { return runner.Run(text); }

    // Reads the label from the engine's dump of the active scene, looking at the top-level
    // objects. When none matches, the fallback text makes a failed comparison say what was absent.
    std::string CounterText() {
        const nlohmann::json dump = engine.DumpActiveScene();
        for (const auto& o : dump["objects"]) {
            if (o["name"] == "Counter") {
                return o["text"]["text"];
            }
        }
        return "(no Counter)";
    }

    sdl::test::LogCatcher log;
    // Stands before the session, whose initialiser asks for its path.
    sdl::test::ScratchDir out;
    Session session{out.Path()};
    // Short names into the session above, which must be declared first for these references to
    // bind to a built object.
    Engine& engine = session.engine;
    ManualClock& clock = session.clock;
    ScriptRunner& runner = session.runner;
};

TEST_F(Script, BadLinesAreRefusedWithTheirLineNumberBeforeAnythingRuns) {
    // Each reason is a fragment searched for in the error, not the whole message. "wait nan" and
    // "wait 1e9" do read as numbers and are refused as seconds, while "wait soon" fails as a
    // number already.
    const struct {
        std::string line, reason;
    } cases[] = {
        {"jump 1 2", "unknown command \"jump\""},
        {"wait", "expected \"wait SECONDS\""},
        {"wait soon", "\"soon\" is not a number"},
        {"wait -1", "not a number of seconds"},
        {"wait nan", "not a number of seconds"},
        {"wait 1e9", "not a number of seconds"},
        {"wait 1.5s", "not a number"},
        {"press 10", "expected \"press X Y [touch|mouse|pen]\""},
        {"press 10 20 stylus", "\"stylus\" is not touch, mouse or pen"},
        {"drag 10 y", "not a canvas position"},
        {"release now", "expected \"release\""},
        {"wheel 10 20", "expected \"wheel X Y NOTCHES\""},
        {"wheel 10 20 lots", "number of notches"},
        {"wheel 10 20 5000", "number of notches"},
        {"key home", "unknown key \"home\""},
        {"focus maybe", "\"lost\" or \"gained\""},
        {"clock 2026-13-01T00:00:00", "not a date-time"},
        {"clock tomorrow", "not a date-time"},
        {"scene", "expected \"scene NAME\""},
        {"screenshot ../up.png", "bare file name"},
        {"screenshot shots/a.png", "bare file name"},
        {"screenshot /tmp/a.png", "bare file name"},
        {"screenshot a.jpg", "ending in .png"},
        {"screenshot .png", "bare file name"},
        {"dump state.png", "ending in .json"},
        {"dump a\\b.json", "bare file name"},
        {"quit now", "expected \"quit\""},
        {"type", "expected \"type TEXT\""},
        {"type \xff\xfe", "not UTF-8"},
        {"log", "expected \"log TEXT\""},
    };
    for (const auto& c : cases) {
        // The comment and the blank line count too, so the line under test is the fourth: comment
        // 1, blank 2, scene 3, the case 4.
        const ScriptResult r = Run("# leading comment\n\nscene Demo\n" + c.line + "\nquit\n");
        EXPECT_FALSE(r.ok) << c.line;
        EXPECT_EQ(r.line, 4) << c.line;
        EXPECT_NE(r.Message().find("line 4: "), std::string::npos) << r.Message();
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.line << " -> " << r.error;
    }
    // One engine has taken all the cases by now, so a single early command in any of them would
    // show here.
    EXPECT_EQ(engine.FrameCount(), 0u);  // the good first lines did not run either
    EXPECT_EQ(engine.ActiveSceneName(), "");
}

TEST_F(Script, ADemoSessionRunsThroughOnTheSteppedClock) {
    // The text mixes a trailing comment, a CRLF ending and a leading tab, which the parser must
    // all accept. The press at (540, 1340) is the button's centre: 340 + 400 / 2 and 1260 + 160 /
    // 2.
    const ScriptResult r =
        Run("scene Demo   # the engine's demo\r\n"
            "expect-scene Demo\n"
            "clock 2026-03-14T09:26:53\n"
            "wait 0.5\n"
            "# the +1 button: canvas (340, 1260) size 400 x 160\n"
            "press 540 1340\n"
            "release\n"
            "press 540 1340\n"
            "drag 560 1350\n"
            "release\n"
            "log  two presses   in\n"
            "\tkey back\n"
            "focus lost\n"
            "focus gained\n"
            "screenshot demo.png\n"
            "dump demo.json\n");
    ASSERT_TRUE(r.ok) << r.Message();
    // Comment lines are not counted as commands, while the log, clock and expect-scene lines are.
    EXPECT_EQ(r.commandsRun, 15);
    // A mark in the log, inner spaces kept, after the two presses' frames.
    EXPECT_EQ(log.Count("script: two presses   in"), 1);
    // The scene's frame, 30 for the wait, one for each of eight inputs (a
    // log line runs none).
    EXPECT_EQ(engine.FrameCount(), 1u + 30u + 8u);
    // Each of the 39 frames steps the clock by 1/60 s, which makes 0.65 s; the half second of
    // waiting accounts for 30 of them.
    EXPECT_NEAR(clock.Seconds(), 39.0 / 60.0, 1e-9);
    EXPECT_EQ(clock.Now().Year(), 2026);
    // 14 March with 1 January as day 1; 2026 is not a leap year, so February adds 28.
    EXPECT_EQ(clock.Now().DayOfYear(), 31 + 28 + 14);
    // The second press is dragged to (560, 1350), still within the button's 340 to 740 by 1260 to
    // 1420, so its release counts as well.
    EXPECT_EQ(CounterText(), "2");
    ASSERT_TRUE(std::filesystem::exists(out.Path() / "demo.png"));
    std::ifstream dumpFile(out.Path() / "demo.json");
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);
    EXPECT_EQ(dump["scene"], "Demo");
    EXPECT_FALSE(std::filesystem::exists(out.Path() / "demo.json.part"));
}

TEST_F(Script, FailuresWhileRunningNameTheLineAndStopThere) {
    // These lines are well formed and fail only when reached, because they depend on the state of
    // the run: which scene is active, whether a file exists, whether a pointer is down.
    const struct {
        std::string script;
        int line;
        std::string reason;
    } cases[] = {
        {"scene Demo\nexpect-scene Main\nwait 1\n", 2, "active scene is \"Demo\", not \"Main\""},
        {"scene Demo\nwait 0.1\nscene NoSuchScene\n", 3, "NoSuchScene"},
        {"scene Demo\ndrag 10 10\n", 2, "not pressed"},
        {"scene Demo\nrelease\n", 2, "not pressed"},
    };
    for (const auto& c : cases) {
        // A scene or a held press left by one case could otherwise change the outcome of the next.
        Session fresh(out.Path());  // each case on its own engine
        const ScriptResult r = fresh.runner.Run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.line, c.line) << c.script;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

// Naming the scene that is already active must load it again, not pass as nothing to do; the
// broken file proves that the load took place.
TEST_F(Script, ReloadingTheActiveSceneFailsWhenItsFileIsBroken) {
    TempContent content("script-reload");
    content.Write("scenes/A.json", R"({"objects": [{"name": "X"}]})");
    ASSERT_TRUE(Run("scene A\n").ok);
    content.Write("scenes/A.json", R"({"objects": [{"name": "X", "colour": 1}]})");
    // Without this the engine could build the scene from the content it parsed for the first run
    // and not notice the changed file.
    engine.ForgetParsedContent();
    const ScriptResult r = Run("scene A\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("unknown key \"colour\""), std::string::npos) << r.error;
}

TEST_F(Script, QuitEndsTheScriptAndAShortWaitRunsOneFrame) {
    const ScriptResult r = Run("scene Demo\nwait 0.001\nwait 0\nquit\nexpect-scene Nowhere\n");
    ASSERT_TRUE(r.ok) << r.Message();
    // One frame for the scene and one for the 0.001 s wait, which is rounded up to a whole frame;
    // "wait 0" runs none. The expect-scene after quit would fail if it were reached.
    EXPECT_EQ(engine.FrameCount(), 2u);
}

TEST_F(Script, AScreenshotTheBackEndCannotWriteFailsTheScript) {
    // A folder with something in it holds the target name, so no file can be written or moved
    // there.
    std::filesystem::create_directories(out.Path() / "taken.png" / "x");
    const ScriptResult r = Run("scene Demo\nscreenshot taken.png\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_NE(r.error.find("screenshot"), std::string::npos) << r.error;
}

TEST_F(Script, AScreenshotOrDumpOnAFullDiskFailsTheScript) {
    for (const char* command : {"screenshot full.png", "dump full.json"}) {
        // Ten bytes are too few for either file. The limit is lifted straight after the run so
        // that later writes are not held to it.
        SetDiskSpaceForTesting(10);
        const ScriptResult r = Run(std::string("scene Demo\n") + command + "\nwait 1\n");
        SetDiskSpaceForTesting(std::nullopt);
        EXPECT_FALSE(r.ok) << command;
        EXPECT_EQ(r.line, 2) << command;
        EXPECT_NE(r.error.find("cannot write " + out.Path().string()), std::string::npos)
            << r.error;
        // An empty folder also rules out a partly written file under a temporary name.
        EXPECT_TRUE(std::filesystem::is_empty(out.Path())) << command;  // nothing left behind
    }
    // The reason reaches the log (the screenshot's) or the message (the dump's).
    EXPECT_EQ(log.Count("No space left on device"), 1);
}

// A script is a regular file of bounded size: a folder once ran as an empty
// script, /dev/zero was read for ever.
TEST_F(Script, AScriptFileMustBeARegularFileOfBoundedSize) {
    {
        // The block closes the stream, so the whole file is on disk before it is read. The comment
        // line alone fills the limit, and the line end and the wait put it 8 bytes over.
        std::ofstream big(out.Path() / "big.vemo");
        big << std::string(ScriptRunner::MaxScriptBytes, '#') << "\nwait 1\n";
    }
    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {out.Path() / "none.vemo", "no such file"},
        {out.Path(), "it is a folder"},
        {"/dev/zero", "not a regular file"},
        {out.Path() / "big.vemo", "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        const ScriptResult r = runner.RunFile(c.file);
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_NE(r.error.find("cannot read script " + c.file.string() + ": " + c.reason),
                  std::string::npos)
            << r.error;
        EXPECT_EQ(r.Message(), r.error);  // no line number to give
    }
    EXPECT_EQ(engine.FrameCount(), 0u);
}

// A stop signal in the middle of a script is a failure that names it, never
// "ran through".
TEST_F(Script, AStopSignalEndsTheRunAsAFailure) {
    int frames = 0;
    // Zero lets the run go on and any other value is taken as the signal that ends it. The count
    // is captured by reference, so this runner must not run a script once the test body has ended.
    runner.SetInterruptCheck([&] { return ++frames > 30 ? 15 : 0; });
    const ScriptResult r = Run("scene Demo\nwait 3600\nexpect-scene Demo\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.signal, 15);
    EXPECT_EQ(r.line, 2);
    EXPECT_NE(r.Message().find("line 2: stopped by signal 15"), std::string::npos) << r.Message();
    // The full wait would take 3600 x 60 = 216000 frames, so the check is made during a wait and
    // not just between commands.
    EXPECT_LT(engine.FrameCount(), 60u);  // it stopped there
}

TEST_F(Script, AMissingScriptFileIsAnError) {
    // A file that cannot be read comes back as a failed result with its reason, in the same form
    // as a script that fails.
    const ScriptResult r = runner.RunFile(out.Path() / "none.vemo");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot read script"), std::string::npos);
}

}  // namespace
}  // namespace vemo::engine
