// Strength marks and the board's contrast for every player: the three
// strengths of every block colour set stay apart in lightness for normal
// sight, protanopia, deuteranopia, tritanopia and greyscale, by day and by
// night, with the empty cell keeping the day's order; and on the drawn
// board, in every skin, each strength carries its own count of dots.
#include <SDL.h>
#include <SDL_image.h>

#include <iostream>

#include "board/BlockColor.h"
#include "board/MapColor.h"
#include "board/PaletteText.h"
#include "board/StrengthMarks.h"
#include "tests/play/ColourVision.h"
#include "tests/play/PlayFixture.h"

#ifdef VEMO_PLAY_WITH_SDL
#include "platform/sdl/SdlBackend.h"
#endif

namespace vemo::playtest {
namespace {

using vision::Kind;

vision::Rgb Rgb(const engine::Color& c) {
    return {c.r, c.g, c.b};
}

const engine::Color* Role(const PaletteSet& set, const char* role) {
    for (const PaletteEntry& e : set.entries) {
        if (e.role == role) {
            return &e.color;
        }
    }
    return nullptr;
}

// The measure: CIELAB lightness L* after each simulation. Between strengths
// next to each other at least this much; and against the empty board cell
// the fuller strength always stands out more, by day as by night.
constexpr float MinStepLightness = 12;
constexpr float MinEmptyToLightest = 10;

TEST(BoardContrast, StrengthsStayApartInEveryVisionAndTheEmptyCellKeepsTheDaysOrder) {
    engine::Resources::SetRoot(fs::path(VEMO_SOURCE_DIR) / "content");
    const auto blocks = LoadPaletteResource(BlockColor::ResourceName);
    const auto maps = LoadPaletteResource(MapColor::ResourceName);
    ASSERT_EQ(blocks.size(), 10u);
    ASSERT_EQ(maps.size(), 2u);
    for (size_t m = 0; m < maps.size(); ++m) {
        const engine::Color* empty = Role(maps[m], "STEP0");
        ASSERT_NE(empty, nullptr);
        float minStep = 100, minEmpty = 100, minOrder = 100;
        for (const PaletteSet& set : blocks) {
            for (Kind kind : vision::AllKinds) {
                float L[4];
                L[0] = vision::Lightness(vision::Simulate(Rgb(*empty), kind));
                const char* steps[] = {"STEP1", "STEP2", "STEP3"};
                for (int s = 0; s < 3; ++s) {
                    const engine::Color* c = Role(set, steps[s]);
                    ASSERT_NE(c, nullptr) << set.name;
                    L[s + 1] = vision::Lightness(vision::Simulate(Rgb(*c), kind));
                }
                const std::string where = maps[m].name + ", " + set.name + ", " + Name(kind);
                EXPECT_GE(L[1] - L[2], MinStepLightness) << where;
                EXPECT_GE(L[2] - L[3], MinStepLightness) << where;
                const float d1 = std::fabs(L[0] - L[1]), d2 = std::fabs(L[0] - L[2]),
                            d3 = std::fabs(L[0] - L[3]);
                EXPECT_LT(d1, d2) << where;
                EXPECT_LT(d2, d3) << where;
                EXPECT_GE(d1, MinEmptyToLightest) << where;
                minStep = std::min({minStep, L[1] - L[2], L[2] - L[3]});
                minEmpty = std::min(minEmpty, d1);
                minOrder = std::min({minOrder, d2 - d1, d3 - d2});
            }
        }
        std::cout << maps[m].name << ": least L* between strengths " << minStep
                  << ", empty cell to strength 1 " << minEmpty
                  << ", least step of the order against the empty cell " << minOrder << "\n";
    }
}

#ifdef VEMO_PLAY_WITH_SDL

class MarkShots : public PlayFixture {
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
        StrengthMarks::Set(false);
        PlayFixture::TearDown();
    }
    std::unique_ptr<sdl::SdlBackend> sdl;
};

struct Picture {
    SDL_Surface* s = nullptr;
    ~Picture() { SDL_FreeSurface(s); }
    vision::Rgb At(Vector2 canvas) const {
        const int x = static_cast<int>(canvas.x * s->w / 1080);
        const int y = static_cast<int>(canvas.y * s->h / 1920);
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
};

TEST_F(MarkShots, EveryStrengthShowsItsDotsInEverySkinAndVisionByDayAndNight) {
    for (int night = 0; night <= 1; ++night) {
        for (skin = 1; skin <= 6; ++skin) {
            VemoData::fixColorSet = true;
            VemoData::SelectedColorSet = 0;
            SecurePlayerPrefs::SetInt(VemoData::NightMode, night);
            StrengthMarks::Set(true);
            OpenAndSettle(LevelPack::JOY, 4);
            Step();
            const std::string name =
                "marks_skin" + std::to_string(skin) + (night ? "_night" : "_day");
            ASSERT_TRUE(E().SaveScreenshot(name + ".png"));
            Picture shot;
            SDL_Surface* loaded = IMG_Load((output / (name + ".png")).string().c_str());
            ASSERT_NE(loaded, nullptr) << IMG_GetError();
            shot.s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            ASSERT_NE(shot.s, nullptr);
            for (Kind kind : vision::AllKinds) {
                // The picture as that player sees it, for people to look at.
                Picture seen;
                seen.s = SDL_DuplicateSurface(shot.s);
                auto* px = static_cast<uint8_t*>(seen.s->pixels);
                for (int y = 0; y < seen.s->h; ++y) {
                    for (int x = 0; x < seen.s->w; ++x) {
                        uint8_t* p = px + y * seen.s->pitch + x * 4;
                        const vision::Rgb c =
                            vision::Simulate({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f}, kind);
                        p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
                        p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
                        p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
                    }
                }
                IMG_SavePNG(seen.s, (output / (name + "_" + Name(kind) + ".png")).string().c_str());
                // Every block rests in the tray in its own strength: the face
                // (top-left of the cell, clear of the dots) and the dots.
                float face[4] = {0, 0, 0, 0};
                for (const BlockData& b : BlockList::instance->blockList) {
                    const engine::CanvasRect r =
                        Object(b.singleBlockList.front().blockObject).CanvasBounds();
                    const Vector2 mid{r.x + r.width / 2, r.y + r.height / 2};
                    face[b.Value] =
                        vision::Lightness(seen.At({r.x + r.width * 0.3f, r.y + r.height * 0.3f}));
                    // Dots lie on the rising diagonal, 20 units apart.
                    const float offsets[3][3] = {{0, 99, 99}, {-10, 10, 99}, {-20, 0, 20}};
                    for (float o : offsets[b.Value - 1]) {
                        if (o == 99) {
                            continue;
                        }
                        EXPECT_GT(vision::Lightness(seen.At({mid.x + o, mid.y - o})), 85)
                            << name << " " << Name(kind) << ": a dot of strength " << b.Value;
                    }
                    if (b.Value == 2) {  // no dot in the middle for two
                        EXPECT_LT(vision::Lightness(seen.At(mid)), 85) << name;
                    }
                }
                for (int v = 1; v + 1 <= 3; ++v) {
                    if (face[v] > 0 && face[v + 1] > 0) {
                        EXPECT_GE(face[v] - face[v + 1], 8)
                            << name << " " << Name(kind) << ": strengths " << v << " and " << v + 1;
                    }
                }
            }
        }
    }
}

#endif

}  // namespace
}  // namespace vemo::playtest
