/*
 * Holds an exclusive flock on a file in the data folder, keeping its descriptor open until the
 * destructor closes it. The constructor does not throw when a system call fails; it leaves the
 * outcome in the state and the texts.
 */
#include "app/vemo/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace vemo::app {

DataFolderLock::DataFolderLock(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / FileName;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        problem_ = "cannot make " + file.string() + ": " + std::strerror(errno);
        return;
    }
    int locked = 0;
    do {
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK) {
            state_ = State::Taken;
            char text[32] = {};
            // The last byte of the buffer is kept zero and n bounds the loop, so "4821\n" gives
            // "4821", and an empty file or failed read leaves the holder "".
            const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
            for (ssize_t i = 0; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
                holder_ += text[i];
            }
        } else {
            problem_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
    // For the message a second start shows; the lock itself is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The lock is already won here, so a failed write fills problem_ but leaves the state Held.
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
        problem_ = "cannot write " + file.string() + ": " + std::strerror(errno);
    }
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // drops the lock; the file stays for the next game
    }
}

}  // namespace vemo::app
