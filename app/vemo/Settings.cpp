/*
 * Turns the command line into a Settings in two stages. One pass from left to right checks each
 * option's own value and stores it; what depends on several options waits until the pass is over,
 * because they may come in any order. The pack table serves both stages: it gives the pack for a
 * name or number, and later the limit for the level. The first mistake ends the parse with a
 * message, and whatever was stored before it stays in the Settings.
 */
#include "app/vemo/Settings.h"

#include "platform/clients/desktop/ServicesSettings.h"

#include <algorithm>
#include <charconv>

#include "core/VemoData.h"

namespace vemo::app {
namespace {

// Accepts the text only if the number uses all of it: "12" passes, while "12x" stops at the x and
// "" or a value too large for an int fails. A leading minus is read, a leading plus or space is
// not. After "12x" the out value is already 12, so callers must not use it when this returns
// false.
bool Int(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 127 can be.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct PackInfo {
    LevelPack pack;
    const char* name;    // as a player writes it
    const char* folder;  // the level folder's name
    int levels;
};
// Entries must stand in the order of the LevelPack values, since ParseSettings uses the enum value
// as an index into this table.
constexpr PackInfo kPacks[] = {
    {LevelPack::JOY, "joy", "1joy", VemoData::TotalJoyLevel},
    {LevelPack::RELAX, "relax", "2relax", VemoData::TotalRelaxLevel},
    {LevelPack::HAPPY, "happy", "3happy", VemoData::TotalHappyLevel},
    {LevelPack::DELIGHT, "delight", "4delight", VemoData::TotalDelightLevel},
    {LevelPack::JOURNEY, "journey", "5journey", VemoData::TotalJourneyLevel},
};

// Matches the short name or the folder name in either case, so "Relax" and "2RELAX" find the same
// entry. A bare number is compared with the enum value, not with the digit that starts a folder
// name. The result points into the constant table and stays valid; null means no match.
const PackInfo* FindPack(std::string_view text) {
    const std::string lower = Lower(text);
    int number = -1;
    const bool numeric = Int(text, number);
    for (const PackInfo& p : kPacks) {
        if (lower == p.name || lower == p.folder ||
            (numeric && number == static_cast<int>(p.pack))) {
            return &p;
        }
    }
    return nullptr;
}

}  // namespace

// The pack names, the 0-4 range and the sizes are written out by hand, so a change to kPacks or
// DefaultScene's neighbours in the parser needs a matching change here; only the default scene is
// filled in from its constant.
std::string Usage() {
    return "usage: vemo [options]\n"
           "  --windowed WxH        window size in screen points (default: as it was left,\n"
           "                        first 540x960); F11 or Alt+Return: full screen\n"
           "  --headless            no window: draw offscreen, silent sound (for scripts, CI)\n"
           "  --data-dir DIR        folder for the save store, screenshots and the log\n"
           "  --screenshot-dir DIR  folder for screenshots (default: the data folder)\n"
           "  --cloud-dir DIR       the cloud folder for saved games, scores and achievements\n"
           "  --server URL          a vemo-server for them instead (http:// or https://)\n"
           "                        (default: cloud/ in the data folder)\n"
           "  --scene NAME          scene to open (default \"" +
           std::string(DefaultScene) +
           "\")\n"
           "  --script FILE         run a scripted session on a stepped clock, then exit\n"
           "  --pack P --level N    open level N of pack P (joy, relax, happy, delight,\n"
           "                        journey, or 0-4) on the play screen (or --scene)\n"
           "  --play CODE           play the level of a share code at once (a code that\n"
           "                        does not read is told and the main menu opens)\n"
           "  --seed N              seed of the game's dice (0 to 18446744073709551615):\n"
           "                        the same seed draws the same palettes (default: a\n"
           "                        fresh seed at every start, written to the log)\n"
           "  --help                this text\n";
}

bool ParseSettings(const std::vector<std::string_view>& args, Settings& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Moves i on to the value, so the loop does not read it again as an option. A leading dash
        // is not tested here: "--level -3" takes "-3" and fails at the level check instead. An
        // empty argument counts as missing.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = std::string(a) + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string_view v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--windowed") {
            if (!value(v)) {
                return false;
            }
            // For "540x960" x is 3, giving 540 and 960. Only the first x splits the text, so
            // "540x960x2" leaves "960x2" for the height, which Int refuses.
            const size_t x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string_view::npos || !Int(v.substr(0, x), w) ||
                !Int(v.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384) {
                error = "--windowed: \"" + std::string(v) +
                        "\" is not a size like 540x960 (64 to 16384 each way)";
                return false;
            }
            out.width = w;
            out.height = h;  // with --headless: the offscreen canvas's size
            out.sizeGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v)) {
                return false;
            }
            out.dataDir = std::filesystem::path(v);
        } else if (a == "--screenshot-dir") {
            if (!value(v)) {
                return false;
            }
            out.screenshotDir = std::filesystem::path(v);
        } else if (a == "--cloud-dir") {
            if (!value(v)) {
                return false;
            }
            // Relative to where the game was started, like every path
            // option (only services.cfg's line is relative to the data folder).
            std::error_code ec;
            out.cloudDir = std::filesystem::absolute(std::filesystem::path(v), ec);
            if (ec) {
                error = "--cloud-dir: \"" + std::string(v) + "\": " + ec.message();
                return false;
            }
        } else if (a == "--server") {
            if (!value(v)) {
                return false;
            }
            // A filled result is the reason to refuse the address; an empty one lets it through.
            if (auto why = clients::desktop::ServerUrlProblem(v)) {
                error = "--server: " + *why;
                return false;
            }
            out.server = std::string(v);
        } else if (a == "--script") {
            if (!value(v)) {
                return false;
            }
            out.script = std::filesystem::path(v);
        } else if (a == "--scene") {
            if (!value(v)) {
                return false;
            }
            // With no dots or slashes allowed, a name cannot carry a path. all_of would accept an
            // empty name, but value() has already refused one.
            const bool plain = std::all_of(v.begin(), v.end(), [](unsigned char c) {
                return std::isalnum(c) || c == '_' || c == '-';
            });
            if (!plain) {
                error = "--scene: \"" + std::string(v) + "\" is not a scene name";
                return false;
            }
            out.scene = std::string(v);
            // Tells an explicit "--scene Init" from the default of the same name, so that --play
            // or --pack does not replace it with the play scene.
            out.sceneGiven = true;
        } else if (a == "--pack") {
            if (!value(v)) {
                return false;
            }
            const PackInfo* p = FindPack(v);
            if (!p) {
                error = "--pack: \"" + std::string(v) +
                        "\" is not a pack (joy, relax, happy, delight, journey or 0-4)";
                return false;
            }
            out.pack = p->pack;
        } else if (a == "--level") {
            if (!value(v)) {
                return false;
            }
            int n = 0;
            // Only the lower bound can be tested now, since --pack may still follow; the upper one
            // waits for the end of the pass.
            if (!Int(v, n) || n < 1) {
                error = "--level: \"" + std::string(v) + "\" is not a level number";
                return false;
            }
            out.level = n;
        } else if (a == "--play") {
            if (!value(v)) {
                return false;
            }
            out.playCode = std::string(v);
        } else if (a == "--seed") {
            if (!value(v)) {
                return false;
            }
            uint64_t seed = 0;
            const char* end = v.data() + v.size();
            // Int holds too small a range for a seed. Reading into an unsigned type refuses a
            // minus sign, and 18446744073709551616 fails as out of range.
            auto [ptr, ec] = std::from_chars(v.data(), end, seed);
            if (ec != std::errc() || ptr != end) {
                error = "--seed: \"" + std::string(v) +
                        "\" is not a whole number from 0 to 18446744073709551615";
                return false;
            }
            out.seed = seed;
        } else {
            error = "unknown option \"" + std::string(a) + "\"";
            return false;
        }
    }
    // --play with --level alone gets past this test and is stopped by the pairing test below.
    if (out.playCode && out.pack) {
        error = "--play and --pack/--level each open a level: give one of them";
        return false;
    }
    if (out.playCode && !out.sceneGiven) {
        out.scene = PlayScene;
    }
    // Must come before the block below, which reads the level whenever a pack is set.
    if (out.pack.has_value() != out.level.has_value()) {
        error = "--pack and --level go together";
        return false;
    }
    if (out.pack) {
        const PackInfo& p = kPacks[static_cast<int>(*out.pack)];
        // Levels count from 1, so a level equal to p.levels is the last one accepted.
        if (*out.level > p.levels) {
            error = "--level: pack " + std::string(p.name) + " has levels 1 to " +
                    std::to_string(p.levels);
            return false;
        }
        if (!out.sceneGiven) {
            out.scene = PlayScene;
        }
    }
    return true;
}

}  // namespace vemo::app
