// Game content by resource path, the way the game names it: "Levels/1Joy/12"
// is the text file content/Levels/1Joy/12.txt, "Sprites/skin1" the image
// content/Sprites/skin1.png, "Prefebs/Block" the template
// content/Prefebs/Block.json, a scene "Play" content/scenes/Play.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/ContentLimits.h"

namespace vemo::engine {

class Resources {
public:
    // The content folder; the source tree's content/ until the app sets it.
    static const std::filesystem::path& Root();
    static void SetRoot(std::filesystem::path root);

    // The file behind a resource path with the given extension (".txt",
    // ".png", ".json"). Paths that climb out of the content folder ("..",
    // absolute paths) resolve to nothing.
    static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath,
                                                        std::string_view extension);
    // The PNG file of a sprite ("Sprites/skin1"), or nothing when there is none.
    static std::optional<std::filesystem::path> SpriteFile(std::string_view resourcePath);
    // A text resource (".txt") of at most `limit` bytes, or nothing when it
    // does not exist; ReadFile's errors otherwise.
    static std::optional<std::string> LoadText(std::string_view resourcePath,
                                               size_t limit = limits::MaxFileBytes);
    // A content file's bytes by its resolved path, or nothing when there is
    // no such file. Content is read as it lies, links followed, but only a
    // regular file of at most `limit` bytes: anything else (a folder, a pipe,
    // a device, a link loop, a file too large or growing while read) throws
    // ContentError naming the file (as `shownAs` when given), before more
    // than `limit` bytes are read.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file,
                                               size_t limit = limits::MaxFileBytes,
                                               std::string_view shownAs = {});
};

}  // namespace vemo::engine
