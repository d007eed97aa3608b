/*
 * Tells the player what became of a share, and hands folders to the system's file manager.
 * StartChooser builds one message from the outcome of each seam, so a missing or failing clipboard
 * changes the wording and does not stop the share. The message is logged, kept for LastNotice and
 * passed to the notice at once, while the callback goes through the main thread queue.
 */
#include "platform/clients/desktop/DesktopShareSheet.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

extern char** environ;

namespace vemo::clients::desktop {

namespace fs = std::filesystem;

DesktopShareSheet::DesktopShareSheet(Seams seams) : seams_(std::move(seams)) {}
DesktopShareSheet::~DesktopShareSheet() = default;

void DesktopShareSheet::StartChooser(const ShareIntent& intent, const std::string&,
                                     OpenedCallback callback) {
    bool opened = false;
    std::string message;
    if (auto problem = intent.Problem()) {
        message = "Nothing was shared: " + *problem;
    } else {
        const bool copied = seams_.copyText && seams_.copyText(intent.text);
        message =
            copied ? "Link copied to the clipboard" : "No clipboard: the link is " + intent.text;
        opened = copied;
        if (const auto path = intent.StreamPath()) {
            std::error_code ec;
            // With the error_code overload a path that cannot be examined gives false instead of
            // throwing.
            if (fs::is_regular_file(*path, ec)) {
                const fs::path file(*path);
                const bool shown = seams_.showFolder && seams_.showFolder(file.parent_path());
                message +=
                    shown ? "; the picture " + file.filename().string() + " is in the folder shown"
                          : "; the picture is " + file.string();
                // One success is enough: with no clipboard but the folder shown, false || true
                // reports the share as opened.
                opened = opened || shown;
            } else {
                message += "; there is no picture yet: clear a level first";
            }
        }
    }
    lastNotice_ = message;
    engine::Log("share: " + message);
    if (seams_.notice) {
        seams_.notice(message);
    }
    if (callback) {
        std::weak_ptr<int> alive = alive_;
        engine::MainThreadQueue::Main().Post([alive, callback, opened] {
            // Once the sheet is destroyed alive_ is gone, so lock fails and the callback is
            // dropped.
            if (alive.lock()) {
                callback(opened);
            }
        });
    }
}

bool OpenFolderWithSystem(const fs::path& folder) {
    std::string program = "xdg-open";
    std::string argument = folder.string();
    // argv needs writable characters, so both words are held in local strings that last through
    // the call.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // Reaped off the main thread: the file manager may take its time.
    std::thread([pid] {
        int status = 0;
        // Without this wait the finished child would stay behind as a zombie.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace vemo::clients::desktop
