// Writing files so that a failure is never taken for success: every write,
// the flush to disk and the close are checked, and a file that replaces
// another is written beside it first and renamed into place only once it is
// whole. A full disk leaves the old file (or none) and a reason, never a
// short or empty file under the real name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vemo::engine {

// Writes `bytes` to `file` through a temporary file beside it (see
// TemporaryFileFor), flushed to disk and renamed over `file`; on failure
// nothing new is left behind and `error` says why ("cannot write FILE: No
// space left on device"). Every file the game replaces goes through here.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string& error);

// The same inside the folder open as `dir` (a descriptor): `file` names the
// file for messages, its last part is written in `dir`. For callers that
// reach folders without following links (the cloud folder).
bool WriteFileAtomicallyAt(int dir, const std::filesystem::path& file, std::string_view bytes,
                           std::string& error);

// The temporary file a write of `file` goes through: TemporaryPrefix, the
// program's id, a count and the file's own name, in the same folder. A
// program killed mid-write leaves one; folders others read skip (and may
// sweep) names with the prefix that end in "-" and the file's name.
inline constexpr std::string_view TemporaryPrefix = ".tmp-";
std::filesystem::path TemporaryFileFor(const std::filesystem::path& file);

// Writes `bytes` to the path as it is (created or truncated; a device such as
// /dev/full too), every write and the close checked.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// For tests: the disk takes only this many more bytes through the functions
// above, then fails as a full disk does (nullopt: no limit).
void SetDiskSpaceForTesting(std::optional<size_t> bytes);

}  // namespace vemo::engine
