// Sharing in a browser: the page's share function (the phone's share sheet)
// where the browser has one, with the screenshot as a file where it takes
// files; otherwise the text goes to the clipboard and the picture is saved
// as a download. The player is told in a short notice what happened, and the
// game hears whether anything was shared at the start of a later frame.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/clients/ShareSheet.h"

namespace vemo::web {

class WebShareSheet final : public clients::ShareSheet {
public:
    // Shows a short message on screen.
    explicit WebShareSheet(std::function<void(const std::string&)> notice);
    ~WebShareSheet() override;

    void StartChooser(const clients::ShareIntent& intent, const std::string& chooserTitle,
                      OpenedCallback callback = {}) override;
    // The page's address without its query or fragment.
    std::string PageAddress() const override;

    // What the page reports of request `id` (the vemo_web_on_shared values).
    void Finished(int id, int how);
    static WebShareSheet* Current();

private:
    void Deliver(OpenedCallback callback, bool opened, const std::string& message);

    std::function<void(const std::string&)> notice_;
    std::map<int, OpenedCallback> pending_;
    int nextId_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vemo::web
