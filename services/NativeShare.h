// Sharing the game: the last cleared board's screenshot with the store link,
// or the link alone (which the share prompt rewards with five hints). The
// intent goes to the system's share sheet through the share-sheet client.
#pragma once

#include <optional>
#include <string>

#include "platform/clients/ShareIntent.h"
#include "platform/engine/Behaviour.h"

namespace vemo {

class NativeShare : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<NativeShare>& type);

    // The screenshot the level clear writes into the data folder.
    std::string ScreenshotName = "orvane_vemo.png";

    void ShareScreenshotWithText();
    void ShareText();
    // `link` is not used; the text carries the link.
    void Share(const std::string& text, const std::optional<std::string>& imagePath,
               const std::string& link, const std::string& chooserTitle);

    // The intent Share hands to the share sheet.
    static clients::ShareIntent BuildIntent(const std::string& text,
                                            const std::optional<std::string>& imagePath);
};

}  // namespace vemo
