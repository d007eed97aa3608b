/*
 * Hands a share request to the page under a number and turns the page's later answer into a notice
 * and a callback. StartChooser checks the intent and parks the callback in pending_; Finished
 * takes it out by the same number and picks the wording. Both end in Deliver, which shows the
 * notice at once but leaves the callback to the main-thread queue.
 */
#include "platform/web/WebShareSheet.h"

#include <cstdlib>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/web/Browser.h"

namespace vemo::web {
namespace {

WebShareSheet* current = nullptr;

}  // namespace

WebShareSheet::WebShareSheet(std::function<void(const std::string&)> notice)
    : notice_(std::move(notice)) {
    current = this;
}

WebShareSheet::~WebShareSheet() {
    // A newer sheet may have taken over the pointer by now, and it must stay reachable.
    if (current == this) {
        current = nullptr;
    }
}

WebShareSheet* WebShareSheet::Current() {
    return current;
}

void WebShareSheet::Deliver(OpenedCallback callback, bool opened, const std::string& message) {
    engine::Log("share: " + message);
    if (notice_ && !message.empty()) {
        notice_(message);
    }
    if (callback) {
        // The queued task can outlive the sheet: alive_ dies with it, lock() then yields null and
        // the callback is dropped.
        std::weak_ptr<int> alive = alive_;
        engine::MainThreadQueue::Main().Post([alive, callback, opened] {
            if (alive.lock()) {
                callback(opened);
            }
        });
    }
}

void WebShareSheet::StartChooser(const clients::ShareIntent& intent, const std::string& title,
                                 OpenedCallback callback) {
    if (auto problem = intent.Problem()) {
        Deliver(std::move(callback), false, "Nothing was shared: " + *problem);
        return;
    }
    std::string image;
    if (const auto path = intent.StreamPath()) {
        std::error_code ec;
        // With an error_code a failed lookup comes back as false instead of throwing, so it is
        // refused like a missing picture.
        if (!std::filesystem::is_regular_file(*path, ec)) {
            Deliver(std::move(callback), false,
                    "There is no picture to share yet: clear a level first");
            return;
        }
        image = *path;
    }
    const int id = nextId_++;
    // Parked before the page is called, so an answer given during the call already finds its
    // entry.
    pending_.emplace(id, std::move(callback));
    vemo_web_share(id, title.c_str(), intent.text.c_str(), image.empty() ? nullptr : image.c_str());
}

std::string WebShareSheet::PageAddress() const {
    char* address = vemo_web_page_address();
    if (address == nullptr) {
        return {};
    }
    std::string text(address);
    free(address);
    return text;
}

void WebShareSheet::Finished(int id, int how) {
    auto it = pending_.find(id);
    // An entry is erased with its first answer, so a second report for request 1 ends here and its
    // callback is not delivered twice.
    if (it == pending_.end()) {
        return;
    }
    OpenedCallback callback = std::move(it->second);
    pending_.erase(it);
    switch (how) {
        case kSharedThroughSheet:
            Deliver(std::move(callback), true, "");
            break;
        case kSheetClosed:
            Deliver(std::move(callback), false, "");  // the player changed their mind
            break;
        case kCopied:
            Deliver(std::move(callback), true, "Link copied to the clipboard");
            break;
        case kCopiedAndSaved:
            Deliver(std::move(callback), true,
                    "Link copied to the clipboard; the picture is in your downloads");
            break;
        case kSaved:
            Deliver(std::move(callback), true,
                    "No clipboard here; the picture is in your downloads");
            break;
        default:
            Deliver(std::move(callback), false, "This browser could not share it");
            break;
    }
}

}  // namespace vemo::web
