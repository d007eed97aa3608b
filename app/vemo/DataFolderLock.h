// One game per data folder: two games on one save store would each count the
// same clear and write over each other's files. The game holds an advisory
// lock on "vemo.lock" in the data folder for as long as it runs; the system
// drops it when the process ends, however it ends.
#pragma once

#include <filesystem>
#include <string>

namespace vemo::app {

class DataFolderLock {
public:
    enum class State {
        Held,         // this game holds the folder
        Taken,        // another game holds it (`holder` says which process)
        Unavailable,  // no lock file can be made (a read-only folder): no one can write either
    };

    explicit DataFolderLock(const std::filesystem::path& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    // The process id the lock file names, when another game holds it ("" if unknown).
    const std::string& holder() const { return holder_; }
    // Why the lock file could not be made (Unavailable).
    const std::string& problem() const { return problem_; }

    static constexpr const char* FileName = "vemo.lock";

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string holder_;
    std::string problem_;
};

}  // namespace vemo::app
