#include "screens/StoreNotice.h"

#include "platform/clients/Localization.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "screens/LocalizedText.h"

namespace vemo {

void StoreNotice::Update(float) {
    if (!showing_.empty()) {
        return;
    }
    const engine::StoreStatus status = engine::Preferences().Status();
    if (status.damaged && !toldDamaged_) {
        toldDamaged_ = true;
        StartSequence(Show(DamagedTerm, true));
    } else if (status.writeFailing && !toldUnsaved_) {
        toldUnsaved_ = true;
        StartSequence(Show(UnsavedTerm, false));
    }
}

engine::Task StoreNotice::Show(std::string term, bool damage) {
    showing_ = term;
    const engine::SceneObject self = Object();
    // Over whatever the screen shows now, the newest roots included.
    self.SetAsLastSibling();
    if (engine::Text* text = self.FindChild("Message").GetText()) {
        clients::Localization& l10n = clients::Localization::Main();
        text->text = l10n.GetTranslation(term);
        text->language = LocalizedText::LanguageCode(l10n.CurrentLanguage());
    }
    engine::UIGroup* group = self.GetGroup();
    if (group) {
        group->alpha = 1;
    }
    co_await engine::Wait(ShowSeconds);
    // Shown its full time: the store need not keep it owed to a later start
    // (a game that ends before this shows it again next time).
    if (damage) {
        engine::Preferences().DamageSeen();
    }
    Tween(1.0f, 0.0f, FadeSeconds).OnStep([self](float a) {
        if (engine::UIGroup* g = self.GetGroup()) {
            g->alpha = a;
        }
    });
    co_await engine::Wait(FadeSeconds);
    if (engine::UIGroup* g = self.GetGroup()) {
        g->alpha = 0;
    }
    showing_.clear();
}

}  // namespace vemo
