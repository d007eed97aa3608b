// Pictures of the play screen, drawn headless by the SDL back end: the
// board mid-drag, after the clear, a night board and a level that cannot be
// opened. The PNGs land in the test's build folder for people to look at;
// the checks here catch a board that draws nothing, the wrong colours or
// the wrong skin.
#ifdef VEMO_PLAY_WITH_SDL

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "board/MapColor.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/Log.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/play/PlayFixture.h"

namespace vemo::playtest {
namespace {

class PlayScreenshot : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        sdl::SdlOptions options;
        options.headless = true;
        options.width = 540;
        options.height = 960;
        sdl = std::make_unique<sdl::SdlBackend>(options);
        Build(*sdl);
    }
    void TearDown() override {
        engine_.reset();
        sdl.reset();
        PlayFixture::TearDown();
    }

    // The colour of the picture at a canvas point (the picture is half size).
    SDL_Color PixelAt(const fs::path& png, Vector2 canvas) {
        SDL_Surface* loaded = IMG_Load(png.string().c_str());
        EXPECT_NE(loaded, nullptr) << png;
        SDL_Color c{0, 0, 0, 0};
        if (loaded == nullptr) {
            return c;
        }
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        const int x = static_cast<int>(canvas.x * s->w / 1080);
        const int y = static_cast<int>(canvas.y * s->h / 1920);
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        c = {p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(s);
        return c;
    }

    // The picture shows the colour, to the rounding of 8-bit channels.
    static ::testing::AssertionResult Shows(SDL_Color shown, engine::Color wanted) {
        const float got[3] = {shown.r / 255.0f, shown.g / 255.0f, shown.b / 255.0f};
        const float want[3] = {wanted.r, wanted.g, wanted.b};
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(got[i] - want[i]) > 3.0f / 255) {
                return ::testing::AssertionFailure()
                       << "shows " << int(shown.r) << " " << int(shown.g) << " " << int(shown.b)
                       << ", wanted " << std::lround(want[0] * 255) << " "
                       << std::lround(want[1] * 255) << " " << std::lround(want[2] * 255);
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<sdl::SdlBackend> sdl;
};

TEST_F(PlayScreenshot, MidDragAndAfterTheClear) {
    OpenAndSettle(LevelPack::JOY, 3);
    Step();
    ASSERT_TRUE(E().SaveScreenshot("play_joy3_start.png"));
    for (int i = 0; i + 1 < VemoData::NumBlock; ++i) {
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
    }
    const int last = VemoData::NumBlock - 1;
    DragBlockTo(last, Block(last).fitPositionRow, Block(last).fitPositionColumn, false);
    Drag({pointer.x + 20, pointer.y + 30});  // hovering a little off its shadow
    ASSERT_TRUE(E().SaveScreenshot("play_joy3_drag.png"));
    Release();
    Wait(0.6);
    ASSERT_TRUE(E().SaveScreenshot("play_joy3_clear_banner.png"));
    Wait(3.0);
    ASSERT_TRUE(E().SaveScreenshot("play_joy3_clear.png"));

    // A board cell shows the full colour once cleared, not the background.
    const BlockData& b = Block(0);
    const Vector2 cell =
        Centre(E().Find(CellName(b.fitPositionRow + b.singleBlockList[0].rowId,
                                 b.fitPositionColumn + b.singleBlockList[0].columnId))
                   .CanvasBounds());
    const SDL_Color shown = PixelAt(output / "play_joy3_clear.png", cell);
    const SDL_Color back = PixelAt(output / "play_joy3_clear.png", {8, 1900});
    EXPECT_NE(std::tie(shown.r, shown.g, shown.b), std::tie(back.r, back.g, back.b));
}

// The picture a clear writes for sharing once ended as a 0-byte file on a
// full disk; now it is whole or absent, and the failure is logged.
TEST_F(PlayScreenshot, TheClearsShareImageIsNeverAnEmptyFile) {
    std::vector<std::string> lines;
    const engine::LogSink previous =
        engine::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // A folder of its own: other tests clear levels into the shared one.
    const fs::path folder = output / ("full-disk-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    E().SetDataFolder(folder);
    OpenAndSettle(LevelPack::JOY, 1);
    engine::SetDiskSpaceForTesting(0);
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
    }
    Wait(0.5);
    engine::SetDiskSpaceForTesting(std::nullopt);
    engine::SetLogSink(previous);
    EXPECT_TRUE(fs::is_empty(folder));  // no picture, no temporary file
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("orvane_vemo.png: No space left on device") != std::string::npos;
    }));
    fs::remove_all(folder);
}

TEST_F(PlayScreenshot, ALargeJourneyLevelAtNight) {
    SecurePlayerPrefs::SetInt(VemoData::NightMode, 1);
    skin = 3;
    OpenAndSettle(LevelPack::JOURNEY, 196);
    for (int i = 0; i < VemoData::NumBlock / 2; ++i) {
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
    }
    Step();
    ASSERT_TRUE(E().SaveScreenshot("play_journey196_night.png"));
    const fs::path shot = output / "play_journey196_night.png";

    // The screen and an empty board cell in the night colours, not the day's.
    const auto role = [](int set, Map map) {
        for (const MapColorData& entry : MapColor::instance->MapColorSetList.at(set).mapColorData) {
            if (entry.map == map) {
                return entry.color;
            }
        }
        return engine::Color{};
    };
    ASSERT_NE(role(0, Map::BG), role(1, Map::BG));
    ASSERT_NE(role(0, Map::STEP0), role(1, Map::STEP0));
    EXPECT_TRUE(Shows(PixelAt(shot, {540, 1000}), role(1, Map::BG)));
    int emptyCells = 0;
    for (int r = VemoData::MapRowMin; r <= VemoData::MapRowMax; ++r) {
        for (int c = VemoData::MapColumnMin; c <= VemoData::MapColumnMax; ++c) {
            if (VemoData::MapShapeData[r][c] == 1 && VemoData::MapData[r][c] == 0) {
                ++emptyCells;
                EXPECT_TRUE(Shows(PixelAt(shot, Centre(E().Find(CellName(r, c)).CanvasBounds())),
                                  role(1, Map::STEP0)))
                    << "empty cell " << r << "," << c;
            }
        }
    }
    EXPECT_GT(emptyCells, 0);

    // A block cell on the board is skin 3's picture in the cell's colour: its
    // face and its darker bevels, texel by texel.
    SDL_Surface* loaded =
        IMG_Load((fs::path(VEMO_SOURCE_DIR) / "content" / "Sprites" / "skin3.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* sprite = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const SceneObject cell = Object(Block(0).singleBlockList[0].blockObject);
    const engine::Color tint = cell.GetImage()->color;
    const engine::CanvasRect r = cell.CanvasBounds();
    for (const Vector2 at : {Vector2{0.3f, 0.3f}, {0.5f, 0.92f}, {0.08f, 0.5f}, {0.92f, 0.5f}}) {
        const auto* texel = static_cast<const uint8_t*>(sprite->pixels) +
                            static_cast<int>(at.y * sprite->h) * sprite->pitch +
                            static_cast<int>(at.x * sprite->w) * 4;
        const float shade = texel[0] / 255.0f;
        EXPECT_TRUE(Shows(PixelAt(shot, {r.x + r.width * at.x, r.y + r.height * at.y}),
                          {tint.r * shade, tint.g * shade, tint.b * shade, 1}))
            << "block cell at " << at.x << "," << at.y;
    }
    SDL_FreeSurface(sprite);
}

TEST_F(PlayScreenshot, ALevelThatCannotBeOpened) {
    engine::Resources::SetRoot(ContentWithBrokenLevel(output / "shot-broken-content", "1 4 2\n"));
    Build(*sdl);
    Open(LevelPack::JOY, 1);
    Wait(1.5);
    ASSERT_TRUE(E().SaveScreenshot("play_load_error.png"));
    EXPECT_EQ(GroupAlpha("LoadError"), 1);
}

}  // namespace
}  // namespace vemo::playtest

#endif
