// The share sheet on a desktop: the text goes to the clipboard, an image's
// folder opens in the file manager (its file selected where the manager can),
// and the player is told in a short notice what happened. The clipboard, the
// file manager and the notice are handed in, so the sheet runs the same in a
// window, headless and in tests.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/clients/ShareSheet.h"

namespace vemo::clients::desktop {

class DesktopShareSheet final : public ShareSheet {
public:
    struct Seams {
        // Puts text on the clipboard; false when there is none.
        std::function<bool(const std::string& text)> copyText;
        // Shows a folder in the file manager; false when it cannot.
        std::function<bool(const std::filesystem::path& folder)> showFolder;
        // A short message on screen.
        std::function<void(const std::string& message)> notice;
    };

    explicit DesktopShareSheet(Seams seams);
    ~DesktopShareSheet() override;

    void StartChooser(const ShareIntent& intent, const std::string& chooserTitle,
                      OpenedCallback callback = {}) override;

    // What the last share told the player (tests, scripts).
    const std::string& LastNotice() const { return lastNotice_; }

private:
    Seams seams_;
    std::string lastNotice_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Runs "xdg-open FOLDER" as its own process, with an argument vector (no
// shell sees the path); false when it could not be started.
bool OpenFolderWithSystem(const std::filesystem::path& folder);

}  // namespace vemo::clients::desktop
