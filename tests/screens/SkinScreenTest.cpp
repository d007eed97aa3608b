// The skin screen: the grid's height, the current skin's mark, the locks by
// the total of cleared levels, and choosing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/MapColor.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

using engine::Color;

constexpr Color Clear{1, 1, 1, 0};
constexpr Color Grey{0.5f, 0.5f, 0.5f, 1};
constexpr Color Veil{0.5f, 0.5f, 0.5f, 0.5f};

class SkinScreen : public PlayScreenFixture {
protected:
    void OpenSkins() {
        ASSERT_TRUE(engine.LoadScene("Skin"));
        Frames(2);
        ASSERT_EQ(engine.ActiveSceneName(), "Skin") << engine.LastLoadError();
    }
    // The n-th image (1-based) of an entry's hierarchy.
    Color ImageOf(const std::string& entry, size_t n) const {
        const auto images = Find(entry).FindInChildren(engine::ComponentKind::Image, true);
        return n <= images.size() ? images[n - 1].GetImage()->color : Color{-1, -1, -1, -1};
    }
};

TEST_F(SkinScreen, TheTotalOfClearedLevelsOpensOneSkinPerFifty) {
    struct Case {
        int joy, journey;  // cleared levels in two packs: the total counts
        int open;
    } cases[] = {{49, 0, 1}, {30, 20, 2}, {150, 99, 5}, {200, 50, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joy + c.journey);
        SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, c.joy);
        SecurePlayerPrefs::SetInt(VemoData::ClearedLevel, c.journey);
        OpenSkins();
        for (int i = 1; i <= VemoData::TotalSkin; ++i) {
            const std::string n = std::to_string(i);
            const bool locked = i > c.open;
            EXPECT_EQ(Find(n).GetButton()->enabled, !locked) << "skin " << i;
            EXPECT_EQ(ImageOf(n, 4), locked ? Veil : Clear) << "skin " << i;
            EXPECT_EQ(Find("SkinName" + n).GetText()->color.r, locked ? 0.5f : 0.22f)
                << "skin " << i;
        }
    }
}

TEST_F(SkinScreen, TheCurrentSkinIsMarkedAndTheGridIsAsTallAsItsRows) {
    SecurePlayerPrefs::SetInt(VemoData::Skin, 3);
    OpenSkins();
    for (int i = 1; i <= VemoData::TotalSkin; ++i) {
        EXPECT_EQ(ImageOf(std::to_string(i), 2), i == 3 ? Grey : Clear) << "skin " << i;
    }
    // Three rows of 440-unit cells with 40 between them, and 100 below.
    EXPECT_EQ(Find("SkinGrid").Size().y, (440 + 40) * 3 + 100);
}

TEST_F(SkinScreen, TheScreenFollowsNightModeWithItsTitleReadable) {
    for (int night : {0, 1}) {
        SecurePlayerPrefs::SetInt(VemoData::NightMode, night);
        // The skins can be reached before any board has set the map colours:
        // the screen goes by the stored switch.
        VemoData::SelectedMapColor = 1 - night;
        OpenSkins();
        const Color background = engine.MainCamera().GetCamera()->background;
        EXPECT_EQ(background, MapColor::instance->ColorSelect(Map::BG));
        EXPECT_EQ(background.r < 0.5f, night == 1) << night;
        const Color title = Find("SkinTitle").GetText()->color;
        // Dark ink by day, light at night.
        EXPECT_EQ(title.r > 0.5f, night == 1) << night;
    }
}

TEST_F(SkinScreen, ALockedSkinCannotBeChosenAnOpenOneIsStoredAndLeaves) {
    SecurePlayerPrefs::SetInt(VemoData::Skin, 1);
    SecurePlayerPrefs::SetInt(VemoData::ClearedRelaxLevel, 100);
    VemoData::prevScene = "Play";
    OpenSkins();
    Click("4");  // needs 150
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::Skin, -1), 1);
    EXPECT_FALSE(engine.SceneLoadPending());
    backend.sounds.clear();
    Click("3");
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::Skin, -1), 3);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"audio/button"}));
    EXPECT_EQ(VemoData::prevScene, "Skin");
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Play");
}

}  // namespace
}  // namespace vemo
