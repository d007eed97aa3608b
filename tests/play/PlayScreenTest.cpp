// The play screen around the board: a level that cannot be opened, the
// palettes that outlive scene loads, and the level playing itself.
#include <unistd.h>

#include <fstream>

#include "board/BlockColor.h"
#include "board/MapColor.h"
#include "platform/engine/Log.h"
#include "tests/play/PlayFixture.h"

namespace vemo::playtest {
namespace {

class PlayScreen : public PlayFixture {};

TEST_F(PlayScreen, ABrokenLevelFileShowsAMessageAndTouchesNoProgress) {
    struct Case {
        const char* text;
        const char* expected;  // in the message
    };
    const Case cases[] = {
        {"1 4 2 6\n1 1 1 1 1 1\n0 0 0 0 0 0\n1\n0 STEP9 2 3 1 4 4 4 6\n0 0\n", "line 5"},
        {"1 4 2\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> log;
        engine::LogSink previous =
            engine::SetLogSink([&log](std::string_view line) { log.emplace_back(line); });
        engine::Resources::SetRoot(ContentWithBrokenLevel(output / "broken-content", c.text));
        Build(backend);
        Open(LevelPack::JOY, 1);
        const auto before = store.Entries();
        Wait(1.5);
        engine::SetLogSink(previous);

        EXPECT_EQ(GroupAlpha("LoadError"), 1);
        const std::string message = E().Find("LoadErrorText").GetText()->text;
        EXPECT_NE(message.find("Levels/1Joy/1"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        bool logged = false;
        for (const std::string& line : log) {
            logged = logged || (line.find("Levels/1Joy/1") != std::string::npos &&
                                line.find(c.expected) != std::string::npos);
        }
        EXPECT_TRUE(logged);
        EXPECT_FALSE(VemoData::touchEnabled);
        EXPECT_FALSE(E().Find("Block_0"));
        EXPECT_EQ(store.Entries(), before);
        // The way back to the level grid is a real button.
        const engine::Button* back = E().Find("LoadErrorBack").GetButton();
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->onClick.size(), 1u);
        EXPECT_EQ(back->onClick[0].operation, "BackToLevels");
    }
}

TEST_F(PlayScreen, TheLoadErrorPanelShowsTheFilesControlBytesEscaped) {
    // A terminal would act on the ESC sequence; the screen would stop at the
    // NUL and lose the rest of the message.
    std::vector<std::string> log;
    engine::LogSink previous =
        engine::SetLogSink([&log](std::string_view line) { log.emplace_back(line); });
    using namespace std::string_literals;
    engine::Resources::SetRoot(ContentWithBrokenLevel(output / "escaped-content",
                                                      "1 4 2 6\n1 1 1 \x1b]0;x\x07\0\xff 1 1\n"s));
    Build(backend);
    Open(LevelPack::JOY, 1);
    Wait(0.2);
    engine::SetLogSink(previous);
    ASSERT_EQ(GroupAlpha("LoadError"), 1);
    const std::string message = E().Find("LoadErrorText").GetText()->text;
    EXPECT_NE(message.find("\"\\x1b]0;x\\x07\\x00\\xff\" is not a whole number"), std::string::npos)
        << message;
    std::string logged;
    for (const std::string& line : log) {
        if (line.find("Levels/1Joy/1") != std::string::npos) {
            logged = line;
        }
    }
    EXPECT_NE(logged.find("\\x1b]0;x\\x07\\x00\\xff"), std::string::npos) << logged;
    for (const std::string& shown : {message, logged}) {
        for (const char raw : {'\x1b', '\x07', '\0', '\xff'}) {
            EXPECT_EQ(shown.find(raw), std::string::npos) << shown;
        }
    }
}

TEST_F(PlayScreen, AStoredLevelOutsideThePackOpensTheNearestLevel) {
    struct Case {
        int stored, opened;
    } cases[] = {{201, 200}, {999, 200}, {0, 1}, {-7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 200);
        Open(LevelPack::JOY, c.stored);
        Wait(1.5);
        EXPECT_EQ(GroupAlpha("LoadError"), 0);
        EXPECT_TRUE(E().Find("Block_0"));
        EXPECT_EQ(E().Find("CurrentLevel").GetText()->text, "Level " + std::to_string(c.opened));
        // Nothing is repaired behind the player's back.
        EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::CurrentJoyLevel, 1), c.stored);
    }
}

TEST_F(PlayScreen, ThePalettesOfTheFirstLoadServeTheNextOnes) {
    OpenAndSettle(LevelPack::JOY, 1);
    const engine::ObjectHandle first = E().Find("BlockColor").Handle();
    const BlockColor* palette = BlockColor::instance;
    const MapColor* map = MapColor::instance;
    ASSERT_NE(palette, nullptr);
    Open(LevelPack::JOY, 2);
    Step();
    EXPECT_EQ(E().Find("BlockColor").Handle(), first);
    EXPECT_EQ(BlockColor::instance, palette);
    EXPECT_EQ(MapColor::instance, map);
    // The new scene's copies are gone; its block holder is fresh.
    int copies = 0;
    for (const SceneObject& root : E().Roots()) {
        copies += root.Name() == "BlockColor" ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(static_cast<int>(BlockList::instance->blockList.size()), VemoData::NumBlock);
}

TEST_F(PlayScreen, EveryBoardSceneGivesAllColourSetsTheNinthColourOfSetZero) {
    // The palette outlives the scene; the upkeep runs again with each board
    // scene, so a ninth entry changed since is set back to set 0's.
    for (const char* scene : {"Play", "AutoPlay"}) {
        SCOPED_TRACE(scene);
        Open(LevelPack::JOY, 3, scene);
        ASSERT_NE(BlockColor::instance, nullptr);
        std::vector<ColorSet>& sets = BlockColor::instance->ColorSetList;
        ASSERT_GE(sets.size(), 2u);
        for (ColorSet& set : sets) {
            ASSERT_GE(set.colorData.size(), 9u);
        }
        const engine::Color shared = sets[0].colorData[8].color;
        const engine::Color tenth =
            sets.back().colorData.size() > 9 ? sets.back().colorData[9].color : engine::Color{};
        sets.back().colorData[8].color = {0.1f, 0.2f, 0.3f, 0.4f};
        sets.back().colorData[7].color = {0.5f, 0.6f, 0.7f, 0.8f};
        Open(LevelPack::JOY, 4, scene);
        for (const ColorSet& set : sets) {
            EXPECT_EQ(set.colorData[8].color, shared);
        }
        // Only the ninth entry is shared.
        EXPECT_EQ(sets.back().colorData[7].color, (engine::Color{0.5f, 0.6f, 0.7f, 0.8f}));
        if (sets.back().colorData.size() > 9) {
            EXPECT_EQ(sets.back().colorData[9].color, tenth);
        }
    }
}

// The board's behaviours reach the palettes and the block list the moment the
// scene is built: a play scene (or an automatic-play one) that lacks any of
// them is a load error naming the file and the behaviour, never a crash, and
// the screen already showing stays.
TEST_F(PlayScreen, ASceneWithoutThePalettesOrTheBlockListFailsToLoad) {
    const fs::path content = fs::path(VEMO_SOURCE_DIR) / "content";
    const fs::path root = output / ("missing-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    for (const auto& entry : fs::directory_iterator(content)) {
        if (entry.path().filename() != "scenes") {
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        }
    }
    const struct {
        const char* scene;
        const char* removed;
        const char* expected;
    } cases[] = {
        {"Play", "MapColor", "behaviour \"Loader\" needs a \"MapColor\" behaviour"},
        {"Play", "BlockColor", "behaviour \"Loader\" needs a \"BlockColor\" behaviour"},
        {"Play", "BlockList", "behaviour \"Loader\" needs a \"BlockList\" behaviour"},
        {"AutoPlay", "MapColor", "needs a \"MapColor\" behaviour"},
    };
    for (const auto& c : cases) {
        std::ifstream in(content / "scenes" / (std::string(c.scene) + ".json"));
        nlohmann::json scene = nlohmann::json::parse(in);
        auto& objects = scene["objects"];
        for (auto it = objects.begin(); it != objects.end();) {
            it = it->value("name", "") == c.removed ? objects.erase(it) : it + 1;
        }
        std::ofstream(root / "scenes" / (std::string(c.scene) + ".json")) << scene.dump(1);
        engine::Resources::SetRoot(root);
        ASSERT_TRUE(E().LoadScene(c.scene));
        Step();
        engine::Resources::SetRoot(content);
        EXPECT_NE(E().LastLoadError().find(std::string("scenes/") + c.scene + ".json: /objects/"),
                  std::string::npos)
            << E().LastLoadError();
        EXPECT_NE(E().LastLoadError().find(c.expected), std::string::npos)
            << E().LastLoadError() << "\n  expected: " << c.expected;
        EXPECT_NE(E().ActiveSceneName(), c.scene);
        E().ForgetParsedContent();
    }
    // The real scene still opens after the broken ones.
    OpenAndSettle(LevelPack::JOY, 1);
    fs::remove_all(root);
}

TEST_F(PlayScreen, AnyNightModeValueButZeroShowsTheNightColours) {
    // A stored switch of 2 (an old build, a restored save, a hand edit) is
    // night mode: the map palette has only a day and a night set.
    SecurePlayerPrefs::SetInt(VemoData::NightMode, 2);
    OpenAndSettle(LevelPack::JOY, 1);
    EXPECT_EQ(VemoData::SelectedMapColor, 1);
    EXPECT_TRUE(E().Find("Block_0"));
    const engine::Color night = MapColor::instance->ColorSelect(Map::STEP0);
    const int r = VemoData::MapRowMin, c = VemoData::MapColumnMin;
    EXPECT_EQ(E().Find(CellName(r, c)).GetImage()->color, night);
}

TEST_F(PlayScreen, AutoPlayPutsEveryBlockInPlaceAndShowsTheBanner) {
    Open(LevelPack::JOY, 3, "AutoPlay");
    const int n = VemoData::NumBlock;
    ASSERT_EQ(n, 3);
    // Finger hidden at 2 + 0.6 N, "ClearEffect" at 3 + 0.6 N, banner 0.2 s later.
    Wait(2.0 + 0.6 * n - 0.1);
    EXPECT_GT(E().Find("Finger").GetImage()->color.a, 0.5f);
    Wait(0.2);
    EXPECT_EQ(E().Find("Finger").GetImage()->color.a, 0);
    EXPECT_EQ(GroupAlpha("Clear"), 0);
    Wait(1.4);
    EXPECT_EQ(GroupAlpha("Clear"), 1);
    for (int i = 0; i < n; ++i) {
        const Vector3 at = E().Find("Block_" + std::to_string(i)).WorldPosition();
        const Vector3 fit =
            CellWorldPosition(E(), Block(i).fitPositionRow, Block(i).fitPositionColumn);
        EXPECT_NEAR(at.x, fit.x, 1e-4);
        EXPECT_NEAR(at.y, fit.y, 1e-4);
    }
    // Every board cell got the strengths of all three blocks.
    for (int r = VemoData::MapRowMin; r <= VemoData::MapRowMax; ++r) {
        for (int c = VemoData::MapColumnMin; c <= VemoData::MapColumnMax; ++c) {
            if (VemoData::MapShapeData[r][c] == 1) {
                EXPECT_EQ(VemoData::MapData[r][c], 3) << r << "," << c;
            }
        }
    }
    const engine::Color full = BlockColor::instance->ColorSelect(vemo::Block::STEP3);
    EXPECT_EQ(Object(Block(2).singleBlockList[0].blockObject).GetImage()->color, full);
    // Every block is heard going up and coming down.
    int up = 0, down = 0;
    for (const auto& call : backend.sounds) {
        up += call.clip == "audio/block_up" ? 1 : 0;
        down += call.clip == "audio/block_down" ? 1 : 0;
    }
    EXPECT_EQ(up, n);
    EXPECT_EQ(down, n);
}

TEST_F(PlayScreen, TheAutoPlayBurstGrowsAboutTheMiddleOfTheScreen) {
    Open(LevelPack::JOY, 3, "AutoPlay");
    // "ClearEffect" at 3 + 0.6 N, the banner 0.2 s later; half a second in.
    Wait(3.0 + 0.6 * VemoData::NumBlock + 0.2 + 0.5);
    ASSERT_EQ(GroupAlpha("Clear"), 1);
    const SceneObject burst = E().Find("ClearImage");
    const engine::CanvasRect r = burst.CanvasBounds();
    EXPECT_GT(r.width, 2 * burst.Size().x);
    EXPECT_NEAR(r.x + r.width / 2, 540, 1);
    EXPECT_NEAR(r.y + r.height / 2, 960, 1);
}

}  // namespace
}  // namespace vemo::playtest

namespace vemo::playtest {
namespace {

// Guide pictures as the tutorial overlays carry them: a block cell named by
// its step, and the empty cell "Map0" that follows the map colours.
class GuidePictures : public PlayFixture, public ::testing::WithParamInterface<int> {};

TEST_P(GuidePictures, TakeTheSkinAndPaletteAndFollowTheMapColoursOnTheFirstLevels) {
    const int level = GetParam();
    skin = 2;
    OpenAndSettle(LevelPack::JOY, level);
    SceneObject step = E().CreateObject("1");
    step.AddImage();
    step.AddBehaviour("GuideColorSelect");
    SceneObject empty = E().CreateObject("Map0");
    empty.AddImage();
    empty.AddBehaviour("GuideColorSelect");
    Step();
    EXPECT_EQ(step.GetImage()->sprite, "Sprites/skin2");
    EXPECT_EQ(step.GetImage()->color, BlockColor::instance->ColorSelect(vemo::Block::STEP2));
    const engine::Color day = MapColor::instance->ColorSelect(Map::STEP0);
    EXPECT_EQ(empty.GetImage()->color, day);

    VemoData::SelectedMapColor = 1;
    Step();
    const engine::Color night = MapColor::instance->ColorSelect(Map::STEP0);
    ASSERT_NE(night, day);
    EXPECT_EQ(empty.GetImage()->color, level < 4 ? night : day);
}

INSTANTIATE_TEST_SUITE_P(Levels, GuidePictures, ::testing::Values(3, 4));

}  // namespace
}  // namespace vemo::playtest

namespace vemo::playtest {
namespace {

TEST_F(PlayScreen, OutlineCellsAreNamedAndTheOverlaysPrintTheGrids) {
    OpenAndSettle(LevelPack::JOY, 1);
    // setName names the outline cells row by row.
    const SceneObject outlines = E().Find("MapOutline");
    EXPECT_EQ(outlines.Child(13).Name(), "MapOutline_1_1");
    EXPECT_EQ(outlines.Child(239).Name(), "MapOutline_19_11");
    const SceneObject data = E().Find("MapDataView");
    const SceneObject shape = E().Find("MapShapeView");
    data.SetActive(true);
    shape.SetActive(true);
    Step();
    const int r = Block(0).PositionRow, c = Block(0).PositionColumn;
    const size_t i = static_cast<size_t>(r * VemoData::Column + c);
    EXPECT_EQ(data.Child(i).GetText()->text, std::to_string(VemoData::MapData[r][c]));
    EXPECT_EQ(data.Child(i).GetText()->text, "3");
    const size_t board =
        static_cast<size_t>(VemoData::MapRowMin * VemoData::Column + VemoData::MapColumnMin);
    EXPECT_EQ(shape.Child(board).GetText()->text, "1");
    EXPECT_EQ(shape.Child(i).GetText()->text, "0");
}

}  // namespace
}  // namespace vemo::playtest
