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
int WriteAll(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    if (const int failure = WriteAll(file, bytes); failure != 0) {
        error = Reason(file, failure);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string& error) {
    // The temporary name is this writer's own (process and write), so two
    // games writing the same picture never write into each other's file.
    static std::atomic<unsigned> writes{0};
    std::filesystem::path temp = file;
    temp += "." + std::to_string(::getpid()) + "-" + std::to_string(writes++) + ".part";
    std::error_code ec;
    if (const int failure = WriteAll(temp, bytes); failure != 0) {
        std::filesystem::remove(temp, ec);
        error = Reason(file, failure);
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace vemo::engine
