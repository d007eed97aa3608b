// A content folder of the test's own, written file by file, installed as the
// resource root for the test's life. The folder is named by the process too:
// ctest runs the tests of one fixture side by side, each in its own process.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/engine/Resources.h"

namespace vemo::engine {

class TempContent {
public:
    explicit TempContent(const std::string& name)
        : root_(std::filesystem::path(VEMO_TEST_BINARY_DIR) / "engine-content" /
                (name + "-" + std::to_string(getpid()))),
          previous_(Resources::Root()) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "Prefebs");
        Resources::SetRoot(root_);
    }
    ~TempContent() {
        Resources::SetRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    // "scenes/A.json", "Prefebs/X.json"
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(root_ / relative) << text;
    }

private:
    std::filesystem::path root_;
    std::filesystem::path previous_;
};

}  // namespace vemo::engine
