/*
 * Checks an intent and extracts the local path from its stream. Problem tests action, type and
 * stream in that order and reports only the first mismatch.
 */
#include "platform/clients/ShareIntent.h"

namespace vemo::clients {

namespace {
constexpr std::string_view FileScheme = "file://";
constexpr std::string_view ContentScheme = "content://";

bool HasPathAfter(std::string_view uri, std::string_view scheme) {
    return uri.starts_with(scheme) && uri.size() > scheme.size();
}
}  // namespace

std::optional<std::string> ShareIntent::Problem() const {
    if (action != ACTION_SEND) {
        return "share action is \"" + action + "\", expected \"" + std::string(ACTION_SEND) + "\"";
    }
    if (type.empty()) {
        return std::string("share type is not set");
    }
    if (stream && !HasPathAfter(*stream, FileScheme) && !HasPathAfter(*stream, ContentScheme)) {
        return "share stream \"" + *stream + "\" is not a file or content URI";
    }
    return std::nullopt;
}

std::optional<std::string> ShareIntent::StreamPath() const {
    if (!stream || !HasPathAfter(*stream, FileScheme)) {
        return std::nullopt;
    }
    return stream->substr(FileScheme.size());
}

}  // namespace vemo::clients
