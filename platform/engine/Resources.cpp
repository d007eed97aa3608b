#include "platform/engine/Resources.h"

#include <fstream>
#include <sstream>

namespace vemo::engine {

namespace fs = std::filesystem;

namespace {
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
    file += extension;
    return file;
}

std::optional<std::string> Resources::ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::optional<fs::path> Resources::SpriteFile(std::string_view resourcePath) {
    auto file = Resolve(resourcePath, ".png");
    std::error_code ec;
    if (!file || !fs::is_regular_file(*file, ec)) {
        return std::nullopt;
    }
    return file;
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath) {
    const auto file = Resolve(resourcePath, ".txt");
    if (!file) {
        return std::nullopt;
    }
    return ReadFile(*file);
}

}  // namespace vemo::engine
