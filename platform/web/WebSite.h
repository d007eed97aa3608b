// Where things are in the web build: the virtual file system the game sees
// and the site's own files. platform/web/CMakeLists.txt lays the site out to
// match.
#pragma once

namespace vemo::web {

// The player's data folder, kept in IndexedDB (pre.js mounts it).
inline constexpr const char* kDataFolder = "/vemo";
// The game's content, packed into vemo.data.
inline constexpr const char* kContentFolder = "/content";
// Font files: the Latin ones packed with the content, the CJK one fetched
// from the site's fonts/ folder into the same place on demand.
inline constexpr const char* kFontFolder = "/fonts";
inline constexpr const char* kFontUrlFolder = "fonts";
inline constexpr const char* kFontFile = "DejaVuSans.ttf";
inline constexpr const char* kBoldFontFile = "DejaVuSans-Bold.ttf";
inline constexpr const char* kCjkFontFile = "wqy-microhei.ttc";

}  // namespace vemo::web
