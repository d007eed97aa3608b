/*
 * Puts short-lived signs on the screen: two kinds of notice, the tick of a cleared level and the
 * flash of the photo button. Each notice is an object found again by its fixed name, so no handle
 * is kept between calls: the old one is destroyed, a new one built, and a timed sequence removes
 * it.
 */
#include "screens/PlayFeedback.h"

#include <filesystem>

#include "core/Util.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "screens/LocalizedText.h"

namespace vemo::PlayFeedback {

namespace {

engine::Task RemoveLater(engine::SceneObject notice, double seconds) {
    co_await engine::Wait(seconds);
    notice.Destroy();
}

}  // namespace

// Shows `message` as it comes, so the caller translates it and fills it in first; only the
// language code is looked up here.
void Tell(engine::Engine& engine, const std::string& message) {
    if (const engine::SceneObject old = engine.Find(FeedbackNoticeName)) {
        old.Destroy();
    }
    const engine::SceneObject notice = engine.CreateObject(FeedbackNoticeName);
    if (!notice) {
        return;
    }
    notice.KeepAcrossLoads();  // a sync's word outlives the menu it reloads
    notice.SetRootOrder(1100);
    notice.SetAnchoredPosition({90, -1620});
    // The back is 60 wider and 40 higher than the text's box, and the label's offset of 30 and 20
    // is half of each, which leaves even margins.
    notice.SetSize({900, NoticeTextHeight + 40});
    engine::Image& back = notice.AddImage();
    back.color = {0.1f, 0.1f, 0.12f, 0.88f};
    back.sprite = "Sprites/button_flat";
    back.sliceBorder = 28;
    back.catchInput = false;
    const engine::SceneObject label = engine.CreateObject("FeedbackNoticeText", notice);
    label.SetAnchoredPosition({30, -20});
    label.SetSize({NoticeTextWidth, NoticeTextHeight});
    engine::Text& text = label.AddText();
    clients::Localization& l10n = clients::Localization::Main();
    text.text = message;
    text.language = LocalizedText::LanguageCode(l10n.CurrentLanguage());
    text.color = {1, 1, 1, 1};
    text.fontSize = NoticeTextSize;
    text.wrap = true;
    // 2.5 + 0.5 gives this notice 3 seconds, a little more than the photo's.
    engine.StartSequence(notice, RemoveLater(notice, PhotoNoticeSeconds + 0.5));
}

void ShowClearedMark(engine::Engine& engine, int level) {
    if (const engine::SceneObject mark = engine.Find(ClearedMarkName)) {
        // With 12 levels cleared, level 12 shows the tick and 13 hides it; a number below 1 hides
        // it too.
        mark.SetActive(level >= 1 && level <= Util::ClearedLevel());
    }
}

void PhotoTaken(engine::Engine& engine, const std::string& fileName) {
    // The button lights up and fades back to its own white.
    if (const engine::SceneObject button = engine.Find("CaptureButton")) {
        engine
            .Tween(button, engine::Color{1.0f, 0.78f, 0.25f, 1}, engine::Color{1, 1, 1, 1}, 0.5,
                   engine::Ease::OutCubic)
            .OnStep([button](engine::Color c) {
                // The image is asked for again at each step rather than held by pointer through
                // the half second of the fade.
                if (engine::Image* image = button.GetImage()) {
                    image->color = c;
                }
            });
    }
    if (const engine::SceneObject old = engine.Find(PhotoNoticeName)) {
        old.Destroy();
    }
    const engine::SceneObject notice = engine.CreateObject(PhotoNoticeName);
    if (!notice) {
        return;
    }
    notice.SetRootOrder(1100);
    notice.SetAnchoredPosition({90, -1600});
    // 130 + 30 makes the same height of 160 as the other notice has with 120 + 40, though the text
    // here is smaller and has more lines.
    notice.SetSize({900, PhotoTextHeight + 30});
    engine::Image& back = notice.AddImage();
    back.color = {0.1f, 0.1f, 0.12f, 0.88f};
    back.sprite = "Sprites/button_flat";
    back.sliceBorder = 28;
    back.catchInput = false;
    const engine::SceneObject label = engine.CreateObject("PhotoNoticeText", notice);
    label.SetAnchoredPosition({30, -15});
    label.SetSize({NoticeTextWidth, PhotoTextHeight});
    engine::Text& text = label.AddText();
    clients::Localization& l10n = clients::Localization::Main();
    // Where it is: the whole path, so the player can find the picture.
    const std::filesystem::path where = engine.DataFolder() / fileName;
    text.text = LocalizedText::Fill(l10n.GetTranslation(PhotoSavedTerm), where.string());
    text.language = LocalizedText::LanguageCode(l10n.CurrentLanguage());
    text.color = {1, 1, 1, 1};
    text.fontSize = PhotoTextSize;
    text.wrap = true;
    engine.StartSequence(notice, RemoveLater(notice, PhotoNoticeSeconds));
}

}  // namespace vemo::PlayFeedback
