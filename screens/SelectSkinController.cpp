#include "screens/SelectSkinController.h"

#include <charconv>
#include <string>
#include <vector>

#include "board/MapColor.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "screens/AudioManager.h"
#include "screens/SettingsRules.h"

namespace vemo {

using engine::Color;
using engine::SceneObject;

namespace {

constexpr Color Grey{0.5f, 0.5f, 0.5f, 1};
constexpr Color NightGrey{0.72f, 0.72f, 0.72f, 1};
constexpr Color LockVeil{0.5f, 0.5f, 0.5f, 0.5f};

// The n-th image (1-based) of the entry's hierarchy, or null.
engine::Image* NthImage(const SceneObject& entry, size_t n) {
    const std::vector<SceneObject> images =
        entry.FindInChildren(engine::ComponentKind::Image, true);
    return n >= 1 && n <= images.size() ? images[n - 1].GetImage() : nullptr;
}

// An entry's skin number from its name ("3"), or 0 when it names none.
int SkinNumber(const std::string& name) {
    int value = 0;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < 1 || value > VemoData::TotalSkin) {
        return 0;
    }
    return value;
}

}  // namespace

void SelectSkinController::Describe(engine::BehaviourType<SelectSkinController>& type) {
    type.Operation("OnClickSkin", &SelectSkinController::OnClickSkin);
}

void SelectSkinController::Start() {
    const SceneObject self = Object();
    // 1. The grid is as tall as its rows, with room below the last one.
    if (const engine::GridLayout* grid = self.GetGrid()) {
        const int rows = VemoData::TotalSkin / grid->columns;
        self.SetSize(
            {self.Size().x, (grid->cellSize.y + grid->spacing.y) * static_cast<float>(rows) + 100});
    }
    // The screen takes the board's background of the player's day or night,
    // as stored: the skins can be reached without a board having been shown.
    const bool night = SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0;
    VemoData::SelectedMapColor = night ? 1 : 0;
    if (MapColor::instance != nullptr) {
        if (engine::Camera* camera = GetEngine().MainCamera().GetCamera()) {
            camera->background = MapColor::instance->ColorSelect(Map::BG);
        }
    }
    // 2. The current choice.
    const int current = SecurePlayerPrefs::GetInt(VemoData::Skin, 1);
    if (engine::Image* frame = NthImage(Find(std::to_string(current)), 2)) {
        frame->color = Grey;
    }
    // 3. The locks.
    const int total = Util::TotalClearedLevel();
    for (int i = 1; i <= VemoData::TotalSkin; ++i) {
        if (!SettingsRules::SkinLocked(i, total)) {
            continue;
        }
        const SceneObject entry = Find(std::to_string(i));
        if (engine::Button* button = entry.GetButton()) {
            button->enabled = false;
        }
        if (engine::Image* veil = NthImage(entry, 4)) {
            veil->color = LockVeil;
        }
        // By night a lighter grey, so that the veiled name still reads on its dark card.
        for (const SceneObject& text : entry.FindInChildren(engine::ComponentKind::Text, true)) {
            text.GetText()->color = night ? NightGrey : Grey;
        }
    }
}

void SelectSkinController::OnClickSkin(SceneObject entry) {
    AudioManager::Play(&AudioManager::BtnEffect);
    const int skin = SkinNumber(entry.Name());
    if (skin == 0) {
        return;
    }
    SecurePlayerPrefs::SetInt(VemoData::Skin, skin);
    const std::string back = SettingsRules::BackKeyAction("", VemoData::prevScene).scene;
    VemoData::prevScene = GetEngine().ActiveSceneName();
    LoadScene(back);
}

}  // namespace vemo
