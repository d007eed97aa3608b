#include "screens/StoreNotice.h"

#include "platform/clients/Localization.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "screens/LocalizedText.h"
#include "screens/SelectRules.h"

namespace vemo {

namespace {

StoreNotice::PackCounts& Restored() {
    static StoreNotice::PackCounts packs;
    return packs;
}

}  // namespace

void StoreNotice::TellRestored(PackCounts packs) {
    Restored() = std::move(packs);
}

const StoreNotice::PackCounts& StoreNotice::RestoredToTell() {
    return Restored();
}

void StoreNotice::Update(float) {
    if (!showing_.empty()) {
        return;
    }
    const engine::StoreStatus status = engine::Preferences().Status();
    if (status.damaged && !toldDamaged_) {
        toldDamaged_ = true;
        StartSequence(Show(DamagedTerm, {}, true));
    } else if (!Restored().empty()) {
        // Each pack in its own words, with the count that came back.
        clients::Localization& l10n = clients::Localization::Main();
        std::string packs;
        for (const auto& [pack, count] : std::exchange(Restored(), {})) {
            packs += (packs.empty() ? "" : ", ") +
                     l10n.GetTranslation(std::string(SelectRules::PackTerm(pack))) + " " +
                     std::to_string(count);
        }
        StartSequence(Show(RestoredTerm, packs, false));
    } else if (status.writeFailing && !toldUnsaved_) {
        toldUnsaved_ = true;
        StartSequence(Show(UnsavedTerm, {}, false));
    }
}

engine::Task StoreNotice::Show(std::string term, std::string detail, bool damage) {
    showing_ = term;
    const engine::SceneObject self = Object();
    // Over whatever the screen shows now, the newest roots included.
    self.SetAsLastSibling();
    if (engine::Text* text = self.FindChild("Message").GetText()) {
        clients::Localization& l10n = clients::Localization::Main();
        text->text = l10n.GetTranslation(term) + (detail.empty() ? "" : "\n" + detail);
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
