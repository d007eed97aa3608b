#include "platform/engine/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

namespace vemo::engine {

namespace {

std::mutex spaceMutex;
std::optional<size_t> testSpace;

// How much of a write of `n` bytes the (test) disk takes.
size_t Room(size_t n) {
    std::lock_guard<std::mutex> lock(spaceMutex);
    if (!testSpace) {
        return n;
    }
    const size_t room = std::min(n, *testSpace);
    *testSpace -= room;
    return room;
}

std::string Reason(const std::filesystem::path& file, int err) {
    return "cannot write " + file.string() + ": " + std::strerror(err);
}

}  // namespace

void SetDiskSpaceForTesting(std::optional<size_t> bytes) {
    std::lock_guard<std::mutex> lock(spaceMutex);
    testSpace = bytes;
}

namespace {
// 0, or the errno of the first thing that failed.
// `fresh`: a new file of this writer's own (a temporary one), never a link.
int WriteAll(int dir, const std::filesystem::path& file, std::string_view bytes, bool fresh) {
    const int fd =
        ::openat(dir, file.c_str(),
                 O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_EXCL | O_NOFOLLOW : O_TRUNC), 0644);
    if (fd < 0) {
        return errno;
    }
    size_t done = 0;
    int failure = 0;
    while (done < bytes.size() && failure == 0) {
        const size_t want = Room(bytes.size() - done);
        if (want == 0) {
            failure = ENOSPC;
            break;
        }
        const ssize_t n = ::write(fd, bytes.data() + done, want);
        if (n < 0) {
            if (errno != EINTR) {
                failure = errno;
            }
        } else if (n == 0) {
            failure = EIO;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // The data must be on the disk before anyone renames it into place; a
    // device that cannot sync (a pipe, /dev/full) has nothing to keep.
    if (failure == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        failure = errno;
    }
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) {
        failure = errno;
    }
    return failure;
}
}  // namespace

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    if (const int failure = WriteAll(AT_FDCWD, file, bytes, false); failure != 0) {
        error = Reason(file, failure);
        return false;
    }
    return true;
}

std::filesystem::path TemporaryFileFor(const std::filesystem::path& file) {
    // Unique to this program and this write: two programs (or two threads)
    // replacing one file never write into each other's temporary file.
    static std::atomic<unsigned> counter{0};
    return file.parent_path() / (std::string(TemporaryPrefix) + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + "-" + file.filename().string());
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string& error) {
    const std::filesystem::path folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = Reason(file, errno);
        return false;
    }
    const bool written = WriteFileAtomicallyAt(dir, file, bytes, error);
    ::close(dir);
    return written;
}

bool WriteFileAtomicallyAt(int dir, const std::filesystem::path& file, std::string_view bytes,
                           std::string& error) {
    const std::string name = file.filename().string();
    const std::string temp = TemporaryFileFor(file).filename().string();
    if (const int failure = WriteAll(dir, temp, bytes, true); failure != 0) {
        if (failure != EEXIST) {
            ::unlinkat(dir, temp.c_str(), 0);
        }
        error = Reason(file, failure);
        return false;
    }
    // The folder is not flushed: after a crash of the machine the rename may
    // be undone, which leaves the old file, still whole.
    if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
        error = Reason(file, errno);
        ::unlinkat(dir, temp.c_str(), 0);
        return false;
    }
    return true;
}

}  // namespace vemo::engine
