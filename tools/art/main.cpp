// vemo_art: draws the game's sprites into a folder (normally content/Sprites)
// and, on request, a contact sheet to review them. See tools/art/README.md.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/art/ContactSheet.h"
#include "tools/art/Png.h"
#include "tools/art/Sprites.h"
#include "tools/art/WebIcons.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: vemo_art OUTPUT_DIR [--sheet FILE.png [--region X Y W H]]\n"
                 "       vemo_art --sheet FILE.png [--region X Y W H]\n"
                 "       vemo_art --list\n"
                 "       vemo_art --web-icons DIR\n"
                 "       vemo_art --desktop-icons HICOLOR_DIR APP_ID\n"
                 "Writes every sprite as OUTPUT_DIR/<name>.png (regenerate the game's art with\n"
                 "`build/tools/art/vemo_art content/Sprites`), a contact sheet to FILE.png, or\n"
                 "lists the sprites as a Markdown table; --web-icons writes the web app's\n"
                 "icons (`build/tools/art/vemo_art --web-icons platform/web/site`).\n");
}

void WritePng(const std::filesystem::path& path, const vemo::art::Canvas& c) {
    vemo::art::WriteFile(path, vemo::art::EncodePng(c.Width(), c.Height(), c.ToRgba8()));
}

}  // namespace

// Parses all arguments before doing any work, so a bad one returns 2 with nothing written. A
// failure during the work returns 1, and success or a help request returns 0.
int main(int argc, char** argv) {
    using namespace vemo::art;
    // An empty string means that job was not asked for. Jobs can be combined in one run, and they
    // run in the order of the blocks below, whatever the order of the arguments.
    std::string outDir, sheet, iconDir, desktopIconDir, appId;
    bool list = false;
    int region[4] = {0, 0, 0, 0};  // x, y, w, h of the sheet to keep; 0 x 0 keeps all
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        // The bounds test makes sure the value exists before it is read. A final "--sheet" with
        // nothing after it fails the test, falls through to the last branch and is reported as
        // unexpected.
        if (args[i] == "--sheet" && i + 1 < args.size()) {
            sheet = args[++i];
        } else if (args[i] == "--region" && i + 4 < args.size()) {
            // Each step moves i onto the next value, so it ends on the fourth and the outer loop
            // goes on behind it. With --region at index 2, the values are read from 3 to 6.
            for (int k = 0; k < 4; ++k) {
                const std::string& v = args[++i];
                size_t used = 0;
                try {
                    region[k] = std::stoi(v, &used);
                } catch (const std::exception&) {
                    // std::stoi throws both for text that is no number and for one too large for
                    // an int; zero sends either case to the check below.
                    used = 0;
                }
                // std::stoi stops quietly at the first character it cannot use, so the length is
                // compared too: "12px" gives used 2 against a size of 4 and is refused.
                if (used == 0 || used != v.size() || region[k] < 0) {
                    std::fprintf(stderr,
                                 "vemo_art: --region takes four whole numbers, not \"%s\"\n",
                                 v.c_str());
                    return 2;
                }
            }
        } else if (args[i] == "--web-icons" && i + 1 < args.size()) {
            iconDir = args[++i];
        } else if (args[i] == "--desktop-icons" && i + 2 < args.size()) {
            desktopIconDir = args[++i];
            appId = args[++i];
        } else if (args[i] == "--list") {
            list = true;
        } else if (args[i] == "--help" || args[i] == "-h") {
            // Help returns at once, so jobs named before it are not run.
            Usage();
            return 0;
        } else if (!args[i].empty() && args[i][0] != '-' && outDir.empty()) {
            // Only the first bare argument becomes the output folder; a second one, or an empty
            // one, ends in the error branch.
            outDir = args[i];
        } else {
            std::fprintf(stderr, "vemo_art: unexpected argument \"%s\"\n", args[i].c_str());
            Usage();
            return 2;
        }
    }
    // A region alone is no job, since it only narrows the sheet.
    if (outDir.empty() && sheet.empty() && iconDir.empty() && desktopIconDir.empty() && !list) {
        Usage();
        return 2;
    }
    try {
        if (list) {
            std::printf(
                "| sprite | size (px) | nine-slice border (px) | use |\n|---|---|---|---|\n");
            for (const SpriteInfo& s : Catalogue()) {
                const std::string border = s.sliceBorder > 0 ? std::to_string(s.sliceBorder) : "-";
                std::printf("| %s | %d x %d | %s | %s |\n", s.name.c_str(), s.width, s.height,
                            border.c_str(), s.use.c_str());
            }
        }
        if (!outDir.empty()) {
            std::filesystem::create_directories(outDir);
            for (const SpriteInfo& s : Catalogue()) {
                WritePng(std::filesystem::path(outDir) / (s.name + ".png"), Render(s));
            }
            std::printf("vemo_art: wrote %zu sprites to %s\n", Catalogue().size(), outDir.c_str());
            // Files of sprites no longer drawn are left alone but named, so
            // they can be removed by hand.
            for (const auto& entry : std::filesystem::directory_iterator(outDir)) {
                // The stem is the file name without its last extension, the same form as a
                // catalogue name, so "old.png" is looked up as "old". Only this folder is
                // searched, not its subfolders, and a stray file does not change the exit code.
                const std::string stem = entry.path().stem().string();
                const bool known = std::any_of(Catalogue().begin(), Catalogue().end(),
                                               [&](const SpriteInfo& s) { return s.name == stem; });
                if (entry.path().extension() == ".png" && !known) {
                    std::fprintf(stderr, "vemo_art: %s is no sprite of the catalogue; remove it\n",
                                 entry.path().string().c_str());
                }
            }
        }
        if (!iconDir.empty()) {
            std::filesystem::create_directories(iconDir);
            for (const WebIcon& icon : WebIcons()) {
                WritePng(std::filesystem::path(iconDir) / icon.file, icon.image);
            }
            std::printf("vemo_art: wrote the web icons to %s\n", iconDir.c_str());
        }
        if (!desktopIconDir.empty()) {
            for (const WebIcon& icon : DesktopIcons(appId)) {
                const std::filesystem::path file =
                    std::filesystem::path(desktopIconDir) / icon.file;
                // The icon's name carries its own subfolders, such as "48x48/apps", which differ
                // by size, so the parent is created for each icon and not once before the loop.
                std::filesystem::create_directories(file.parent_path());
                WritePng(file, icon.image);
            }
        }
        if (!sheet.empty()) {
            Canvas full = ContactSheet();
            // Width and height must both be above zero to crop; otherwise the full sheet is
            // written.
            if (region[2] > 0 && region[3] > 0) {
                full = full.Cropped(region[0], region[1], region[2], region[3]);
            }
            WritePng(sheet, full);
            std::printf("vemo_art: wrote the contact sheet %s\n", sheet.c_str());
        }
    } catch (const std::exception& e) {
        // Files written before the failure stay on disk, and the jobs after it are skipped.
        std::fprintf(stderr, "vemo_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
