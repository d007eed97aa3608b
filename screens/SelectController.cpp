/*
 * Fills the level list of the current pack and answers taps on it. SelectMenuController looks
 * after the title and the review prompt, while SelectLevelController makes one button per level
 * and names it by its number. That name is the link between the steps: both tap handlers read the
 * level back from it. An open level goes through the button's click to OnClickLevel, a locked one
 * through OnAnyPointerUp, which only shows a notice.
 */
#include "screens/SelectController.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "Deployment.h"
#include "board/BlockController.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "screens/AudioManager.h"
#include "screens/LocalizedText.h"
#include "screens/PlayFeedback.h"
#include "screens/SelectRules.h"

namespace vemo {

using engine::SceneObject;

void SelectMenuController::Describe(engine::BehaviourType<SelectMenuController>& type) {
    type.Field("UI_Review", &SelectMenuController::UI_Review);
    type.Field("LoadingBG", &SelectMenuController::LoadingBG);
    type.Field("Loading", &SelectMenuController::Loading);
    type.Field("PackName", &SelectMenuController::PackName);
    type.Operation("BackToMain", &SelectMenuController::BackToMain);
    type.Operation("Review", &SelectMenuController::Review);
    type.Operation("LanguageChanged", &SelectMenuController::LanguageChanged);
}

void SelectMenuController::LanguageChanged() {
    if (engine::Text* text = PackName.GetText()) {
        clients::Localization& l10n = clients::Localization::Main();
        text->text = l10n.GetTranslation(SelectRules::PackTerm(VemoData::CurrentPack));
        text->language = LocalizedText::LanguageCode(l10n.CurrentLanguage());
    }
}

void SelectMenuController::Start() {
    LanguageChanged();
    // The review group appears only when the whole pack is cleared, 50 of 50 for example; this
    // code never hides it.
    if (Util::ClearedLevel() == Util::TotalLevel()) {
        ShowGroup(UI_Review, true);
    }
}

void SelectMenuController::BackToMain() {
    AudioManager::Play(&AudioManager::BtnEffect);
    LoadScene("Main");
}

void SelectMenuController::Review() {
    GetEngine().OpenUrl(deployment::StoreUrl);
}

void SelectLevelController::Describe(engine::BehaviourType<SelectLevelController>& type) {
    type.Operation("OnClickLevel", &SelectLevelController::OnClickLevel);
}

void SelectLevelController::Start() {
    const SceneObject grid = Object();
    engine::Engine& eng = GetEngine();
    const int total = Util::TotalLevel();
    const int cleared = Util::ClearedLevel();
    const int current = Util::CurrentLevelInPack();
    for (int i = 0; i < total; ++i) {
        const SceneObject button = eng.Instantiate("Prefebs/Level", grid);
        if (!button) {
            return;  // logged by the engine; a grid without buttons is still a way back
        }
        // The index counts from 0 and levels from 1, so index 0 is named "1". The handlers below
        // parse this name, so it has to stay a bare number.
        const std::string number = std::to_string(i + 1);
        button.SetName(number);
        if (const SceneObject label = button.FirstInChildren(engine::ComponentKind::Text)) {
            label.GetText()->text = number;
        }
        button.SetAnchoredPosition3D({0, 0, 0});
        button.SetLocalScale({1, 1, 1});
        const std::vector<SceneObject> images = button.FindInChildren(engine::ComponentKind::Image);
        if (images.size() < 3) {
            engine::Log("level grid: Prefebs/Level needs three images, it has " +
                        std::to_string(images.size()));
            // The button stays in the grid with its number, but gets no colour, no lock and no
            // click.
            continue;
        }
        // The images are used by their order in the prefab: the second takes the level's colour,
        // the third is the overlay for its state, and the first is left alone.
        images[1].GetImage()->color = SelectRules::ToColor(SelectRules::LevelGradient(i));
        engine::Image& overlay = *images[2].GetImage();
        // With 3 levels cleared, indices 0 to 2 (levels 1 to 3) are Cleared, index 3 (level 4) is
        // Current and the rest are Locked.
        switch (SelectRules::LookOf(i, cleared)) {
            case SelectRules::LevelLook::Current:
                overlay.sprite = "Sprites/btn_outline";
                overlay.color = {1, 1, 1, 200.0f / 255};
                break;
            case SelectRules::LevelLook::Locked:
                overlay.color = {127.0f / 255, 127.0f / 255, 127.0f / 255, 127.0f / 255};
                if (engine::Button* b = button.GetButton()) {
                    // Besides stopping the click, this flag is how OnAnyPointerUp tells a locked
                    // level from an open one.
                    b->enabled = false;
                }
                // A lock that reads at a glance, beside the number.
                button.FindChild("Lock").SetActive(true);
                break;
            case SelectRules::LevelLook::Cleared:
                break;
        }
        if (engine::Button* b = button.GetButton()) {
            // The button passes itself as the argument, so one operation serves the whole grid.
            b->Bind(grid, "OnClickLevel", engine::OperationArgument::Object(button));
        }
    }

    const engine::GridLayout* layout = grid.GetGrid();
    if (!layout) {
        return;
    }
    const float rowHeight = layout->cellSize.y;
    const engine::Vector2 size = grid.Size();
    // The height is set before the scroll is worked out, because the limit below reads the grid's
    // new size.
    grid.SetSize(
        {size.x, SelectRules::GridHeight(rowHeight, layout->spacing.y, total, layout->columns)});
    // The grid moves up by whole rows; inside its scroll view it stops where
    // the last row shows at the bottom, as a drag would.
    float scroll = SelectRules::GridScroll(rowHeight, layout->spacing.y, current, layout->columns);
    const SceneObject view = grid.Parent();
    if (view && view.GetScroll()) {
        // A grid 2200 high in a view of 1600 scrolls at most 600. The inner max keeps the upper
        // limit at 0 when the grid is shorter than its view, since std::clamp needs limits in
        // order.
        scroll = std::clamp(scroll, 0.0f, std::max(0.0f, grid.Size().y - view.Size().y));
    }
    grid.SetAnchoredPosition({grid.AnchoredPosition().x, scroll});
    eng.LayoutNow();
}

void SelectLevelController::OnAnyPointerUp(const engine::PointerEvent& e) {
    // A tap (no scroll) that began on a locked level's button.
    const float dx = e.position.x - e.pressPosition.x, dy = e.position.y - e.pressPosition.y;
    // Squared lengths are compared, which saves a square root; a move of exactly the threshold
    // already counts as a drag.
    if (dx * dx + dy * dy >= engine::Engine::DragThreshold * engine::Engine::DragThreshold) {
        return;
    }
    SceneObject button = e.target;
    // The pointer may have hit the label or an image inside the button, so the search climbs to
    // the nearest parent with a button.
    while (button && !button.GetButton()) {
        button = button.Parent();
    }
    const engine::Button* b = button.GetButton();
    // Open buttons are left to OnClickLevel, and a disabled button elsewhere on the screen is
    // ignored because its parent is not this grid.
    if (!b || b->enabled || button.Parent() != Object()) {
        return;
    }
    int level = 0;
    const std::string& name = button.Name();
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
    // The whole name must be a number, and level 1 is left out as no level comes before it. Level
    // 7 names level 6 in the notice.
    if (ec != std::errc() || end != name.data() + name.size() || level < 2) {
        return;
    }
    AudioManager::Play(&AudioManager::BtnEffect);
    PlayFeedback::Tell(GetEngine(), LocalizedText::Compose(PlayFeedback::LevelLockedTerm,
                                                           std::to_string(level - 1)));
}

void SelectLevelController::OnClickLevel(SceneObject level) {
    AudioManager::Play(&AudioManager::BtnEffect);
    const std::string& name = level.Name();
    int number = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    // from_chars stops quietly at the first character that doesn't fit, so "12a" would read as 12
    // without the check of `end`.
    if (ec != std::errc() || end != name.data() + name.size()) {
        engine::Log("level grid: the button \"" + name + "\" is no level number");
        return;
    }
    // Stored before the load, as LoadScene itself carries no level number.
    SecurePlayerPrefs::SetInt(Util::CurrentLevelKey(), number);
    LoadScene("Play");
}

}  // namespace vemo
