/*
 * Maps resource paths to files under one content folder and reads those files with bounds on their
 * kind and size. The folder is a single process-wide path that SetRoot replaces, so it should be
 * set before paths are resolved. LoadText and SpriteFile both go through Resolve, which turns a
 * path down before the disk is touched; LoadText then hands the result to ReadFile. A missing file
 * comes back as an empty optional, while one that is there but cannot be used makes ReadFile throw
 * ContentError.
 */
#include "platform/engine/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/engine/ContentError.h"

namespace vemo::engine {

namespace fs = std::filesystem;

namespace {
// A function-local static is built at its first use, so code that runs before main can ask for the
// root too.
fs::path& RootPath() {
    static fs::path root = fs::path(VEMO_SOURCE_DIR) / "content";
    return root;
}
}  // namespace

const fs::path& Resources::Root() {
    return RootPath();
}
void Resources::SetRoot(fs::path root) {
    RootPath() = std::move(root);
}

std::optional<fs::path> Resources::Resolve(std::string_view resourcePath,
                                           std::string_view extension) {
    const fs::path relative(resourcePath);
    if (resourcePath.empty() || relative.is_absolute()) {
        return std::nullopt;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    fs::path file = Root() / relative;
    // The extension is appended, not substituted: "Levels/1.5" with ".txt" gives Levels/1.5.txt.
    file += extension;
    return file;
}

std::optional<std::string> Resources::ReadFile(const fs::path& file, size_t limit,
                                               std::string_view shownAs) {
    const std::string shown = shownAs.empty() ? file.string() : std::string(shownAs);
    // Non-blocking, so that a pipe left where a file should be cannot hang
    // the open; it is refused below as not a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return std::nullopt;
        }
        throw ContentError(shown + ": cannot be read: " + std::strerror(error));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        throw ContentError(shown + ": not a regular file");
    }
    if (static_cast<uintmax_t>(info.st_size) > limit) {
        throw ContentError(shown + ": " + std::to_string(info.st_size) + " bytes is larger than " +
                           std::to_string(limit) + " bytes");
    }
    // One byte more than the measured size lets an unchanged file reach its end without growing
    // the buffer: 10 bytes go into 11, and the next read returns 0.
    std::string bytes(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t got = 0;
    while (true) {
        if (got == bytes.size()) {
            // It grew since it was measured: read on only up to the limit.
            if (bytes.size() > limit) {
                throw ContentError(shown + ": grew past " + std::to_string(limit) +
                                   " bytes while it was read");
            }
            // Capped one past the limit, so a full buffer proves the file too large: with a limit
            // of 100, 11 grows to 22, 44, 88, then 101, and filling that throws.
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            throw ContentError(shown + ": cannot be read: " + std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::optional<fs::path> Resources::SpriteFile(std::string_view resourcePath) {
    auto file = Resolve(resourcePath, ".png");
    std::error_code ec;
    if (!file || !fs::is_regular_file(*file, ec)) {
        return std::nullopt;
    }
    return file;
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath, size_t limit) {
    const auto file = Resolve(resourcePath, ".txt");
    if (!file) {
        return std::nullopt;
    }
    return ReadFile(*file, limit);
}

}  // namespace vemo::engine
