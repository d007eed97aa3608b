// Content files the game reads while it plays (levels, palettes, scenes) that
// are broken or are not files at all: each ends in the level's load-error
// panel or the scene's load error, with the file and the reason, never in a
// crash, a hang or memory without bound.
#include <sys/stat.h>
#include <unistd.h>

#include "board/PaletteText.h"
#include "tests/play/PlayFixture.h"

namespace vemo::playtest {
namespace {

// A content folder that is the game's own, linked entry by entry, with the
// named folders copied so that a test may change files in them.
fs::path CopyOfContent(const fs::path& root, const std::vector<std::string>& copied) {
    const fs::path real = fs::path(VEMO_SOURCE_DIR) / "content";
    fs::remove_all(root);
    fs::create_directories(root);
    for (const auto& entry : fs::directory_iterator(real)) {
        const std::string name = entry.path().filename().string();
        if (std::find(copied.begin(), copied.end(), name) != copied.end()) {
            fs::copy(entry.path(), root / name, fs::copy_options::recursive);
        } else {
            fs::create_directory_symlink(entry.path(), root / name);
        }
    }
    return root;
}

class ContentFiles : public PlayFixture {
protected:
    std::string LoadErrorShown() {
        EXPECT_EQ(GroupAlpha("LoadError"), 1);
        const engine::Text* text = E().Find("LoadErrorText").GetText();
        return text ? text->text : "";
    }
};

TEST_F(ContentFiles, APaletteThatDoesNotReadIsTheLevelsLoadError) {
    const struct {
        const char* name;
        const char* file;
        std::string appended;
        const char* expected;
    } cases[] = {
        {"a line that is no colour", "BlockColor.txt", "hello\n",
         "palette \"palettes/BlockColor\", line "},
        {"a map line that is no colour", "MapColor.txt", "hello\n",
         "palette \"palettes/MapColor\", line "},
        {"a set without its middle step", "BlockColor.txt", "set Odd\nSTEP1 FFFFFF\nSTEP3 000000\n",
         "set \"Odd\": no colour for STEP2"},
        {"a night set without its outline", "MapColor.txt",
         "set Third\nSTEP0 FFFFFF\nBG 000000\nOUTLINE_BLOCK 000000\n", "no colour for OUTLINE"},
        {"too large to be a palette", "BlockColor.txt",
         "# " + std::string(MaxPaletteBytes, 'x') + "\n", "is larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = CopyOfContent(output / "palette-content", {"palettes"});
        std::ofstream(root / "palettes" / c.file, std::ios::app) << c.appended;
        engine::Resources::SetRoot(root);
        Build(backend);
        Open(LevelPack::JOY, 1);
        Wait(2.5);
        const std::string shown = LoadErrorShown();
        EXPECT_NE(shown.find(c.expected), std::string::npos) << shown;
        EXPECT_FALSE(E().Find("Block_0"));
        EXPECT_FALSE(VemoData::touchEnabled);
        // The guide screen, built from the same palettes, plays out without them.
        ASSERT_TRUE(E().LoadScene("AutoPlay"));
        Wait(5);
        EXPECT_EQ(E().ActiveSceneName(), "AutoPlay");
    }
}

TEST_F(ContentFiles, ALevelFileThatIsNoFileOrTooLargeOrTooLongIsRefused) {
    const std::string level =
        "3 2 4 4\n1 1 1 1 1 1\n0 0 0 0 0 0\n1\n0 STEP3 2 3 3 2 10 0 6\n0 0 0 1 0 2 1 0 1 1 1 2\n";
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* expected;
    } cases[] = {
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "not a regular file"},
        {"a link to an endless device",
         [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "not a regular file"},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "not a regular file"},
        {"a link loop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
         "cannot be read"},
        {"one line past the size limit",
         [](const fs::path& f) { std::ofstream(f) << std::string(MaxLevelBytes + 1, '1'); },
         "is larger than 65536 bytes"},
        {"junk after the last block",
         [&](const fs::path& f) { std::ofstream(f) << level << "\n\n"
                                                   << std::string(1000, 'j'); },
         "line 9, end of the level: unexpected text after the last block"},
        {"a field past the block line's nine",
         [&](const fs::path& f) {
             std::ofstream(f) << "3 2 4 4\n1 1 1 1 1 1\n0 0 0 0 0 0\n1\n0 STEP3 2 3 3 2 10 0 6 "
                                 "9\n0 0 0 1 0 2 1 0 1 1 1 2\n";
         },
         "line 5, block 0: unexpected field \"9\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = CopyOfContent(output / "level-content", {});
        fs::remove(root / "Levels");
        fs::create_directories(root / "Levels" / "1Joy");
        c.make(root / "Levels" / "1Joy" / "1.txt");
        engine::Resources::SetRoot(root);
        Build(backend);
        Open(LevelPack::JOY, 1);
        Wait(1.5);
        const std::string shown = LoadErrorShown();
        EXPECT_NE(shown.find("1Joy/1"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.expected), std::string::npos) << shown;
        EXPECT_FALSE(E().Find("Block_0"));
    }
}

// A scene asked for in the middle of a game that cannot be read (a link loop,
// a pipe) is a load error: the screen showing stays and the game goes on.
TEST_F(ContentFiles, ASceneThatDoesNotReadKeepsTheScreenShowing) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* expected;
    } cases[] = {
        {"a link loop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
         "cannot be read"},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = CopyOfContent(output / "scene-content", {"scenes"});
        engine::Resources::SetRoot(root);
        Build(backend);
        OpenAndSettle(LevelPack::JOY, 1);
        fs::remove(root / "scenes" / "Select.json");
        c.make(root / "scenes" / "Select.json");
        E().ForgetParsedContent();
        ASSERT_TRUE(E().LoadScene("Select"));
        Step();
        EXPECT_EQ(E().ActiveSceneName(), "Play");
        EXPECT_NE(E().LastLoadError().find(c.expected), std::string::npos) << E().LastLoadError();
        EXPECT_TRUE(VemoData::touchEnabled);
    }
}

}  // namespace
}  // namespace vemo::playtest
