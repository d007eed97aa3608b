/*
 * Shows one message at a time as a root object found by its name, and removes it after
 * NoticeSeconds or when HideNotice is called. The fixed name is what lets a new notice, or another
 * screen, find the one showing.
 */
#include "services/Notice.h"

#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Task.h"
#include "screens/LocalizedText.h"

namespace vemo {

namespace {

engine::Task RemoveLater(engine::SceneObject notice, double seconds) {
    co_await engine::Wait(seconds);
    notice.Destroy();
}

}  // namespace

void ShowNotice(engine::Engine& engine, const std::string& message, const std::string& language) {
    // The old notice goes first, so that its name is free for the new one.
    if (const engine::SceneObject old = engine.Find(NoticeObjectName)) {
        old.Destroy();
    }
    const engine::SceneObject notice = engine.CreateObject(NoticeObjectName);
    if (!notice) {
        return;
    }
    notice.KeepAcrossLoads();
    notice.SetRootOrder(1200);
    notice.SetAnchoredPosition({90, -1560});
    notice.SetSize({900, 160});
    engine::Image& back = notice.AddImage();
    back.color = {0.1f, 0.1f, 0.12f, 0.88f};
    back.catchInput = false;
    const engine::SceneObject label = engine.CreateObject("NoticeText", notice);
    label.SetAnchoredPosition({30, -10});
    label.SetSize({840, 140});
    engine::Text& text = label.AddText();
    text.text = message;
    // Drawn with the font of the player's language, which has its glyphs.
    text.language = LocalizedText::LanguageCode(clients::Localization::Main().CurrentLanguage());
    text.color = {1, 1, 1, 1};
    text.fontSize = 40;
    text.wrap = true;
    // A language given by the caller overrides the player's.
    if (!language.empty()) {
        text.language = language;
    }
    // Started on the notice, not on the calling screen, which a scene load may remove before the
    // time is up.
    engine.StartSequence(notice, RemoveLater(notice, NoticeSeconds));
}

void HideNotice(engine::Engine& engine) {
    if (const engine::SceneObject notice = engine.Find(NoticeObjectName)) {
        notice.Destroy();
    }
}

}  // namespace vemo
