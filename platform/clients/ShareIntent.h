// What the share sheet is asked to send: the action, the text, optionally a
// stream (the URI of an image file) and the content type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo::clients {

struct ShareIntent {
    static constexpr std::string_view ACTION_SEND = "android.intent.action.SEND";
    static constexpr std::string_view TypeText = "text/plain";
    static constexpr std::string_view TypePng = "image/png";

    std::string action;
    std::string text;
    // "file://" followed by the image's path, for an image share.
    std::optional<std::string> stream;
    std::string type;

    // Why a sharer would refuse this intent, or nothing when it is sound: the
    // action must be ACTION_SEND, the type must be set, and a stream must be a
    // "file://" or "content://" URI with a path.
    std::optional<std::string> Problem() const;

    // The local path of a "file://" stream, or nothing.
    std::optional<std::string> StreamPath() const;
};

}  // namespace vemo::clients
