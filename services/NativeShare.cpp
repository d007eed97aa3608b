/*
 * Builds share intents and hands them to the installed share sheet, with or without a picture.
 * Both button operations end in Share, which uses BuildIntent; the latter is static so that other
 * screens can make the same intent and start the sheet with a callback of their own.
 */
#include "services/NativeShare.h"

#include "Deployment.h"
#include "core/PlayerStats.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/ShareSheet.h"
#include "platform/engine/Engine.h"

namespace vemo {

void NativeShare::Describe(engine::BehaviourType<NativeShare>& type) {
    type.Field("ScreenshotName", &NativeShare::ScreenshotName);
    type.Operation("ShareScreenshotWithText", &NativeShare::ShareScreenshotWithText);
    type.Operation("ShareText", &NativeShare::ShareText);
}

void NativeShare::ShareScreenshotWithText() {
    Share(deployment::StoreUrl, GetEngine().DataFolder().string() + "/" + ScreenshotName, "", "");
}

void NativeShare::ShareText() {
    SecurePlayerPrefs::SetInt(VemoData::ShareReq, 1);
    // A player with no stored count starts from 0 and gets 5. The total is stored first and then
    // shown, so the label matches the store.
    const int hints = SecurePlayerPrefs::GetInt(VemoData::NumHint, 0) + 5;
    SecurePlayerPrefs::SetInt(VemoData::NumHint, hints);
    PlayerStats::Count(VemoData::HintsEarned, 5);
    if (engine::Text* text = Find("NumHint").GetText()) {
        text->text = std::to_string(hints);
    }
    if (engine::UIGroup* group = Find("ShareMenu").GetGroup()) {
        // Fading alone would leave an unseen menu that still takes presses, so its input goes off
        // too.
        group->alpha = 0;
        group->input = false;
    }
    Share(deployment::StoreUrl, std::nullopt, "", "");
}

clients::ShareIntent NativeShare::BuildIntent(const std::string& text,
                                              const std::optional<std::string>& imagePath) {
    clients::ShareIntent intent;
    intent.action = std::string(clients::ShareIntent::ACTION_SEND);
    intent.text = text;
    if (imagePath) {
        intent.stream = "file://" + *imagePath;
        intent.type = std::string(clients::ShareIntent::TypePng);
    } else {
        intent.type = std::string(clients::ShareIntent::TypeText);
    }
    return intent;
}

void NativeShare::Share(const std::string& text, const std::optional<std::string>& imagePath,
                        const std::string&, const std::string& chooserTitle) {
    // With no share sheet installed nothing happens.
    if (clients::ShareSheet* sheet = clients::Clients::Installed().share) {
        sheet->StartChooser(BuildIntent(text, imagePath), chooserTitle);
    }
}

}  // namespace vemo
