// The web build's font lookup. There is no fontconfig in a browser: the site
// brings its font files. DejaVu Sans (Latin, Cyrillic) comes in the game's
// data; WenQuanYi Micro Hei (Japanese, Korean), the largest file of the
// site, is fetched the first time a text needs it and the texts are drawn
// when it lands (SdlBackend::FontFilesChanged).
#include <filesystem>
#include <string>

#include "platform/engine/Languages.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/web/Browser.h"
#include "platform/web/WebSite.h"

namespace vemo::sdl {

void PrepareFontLookup() {}

std::optional<FontFace> FindFontFace(const std::string& language, bool bold) {
    const std::string lang = FontChoiceFor(language).lang;
    std::error_code ec;
    if (engine::LanguageOf(lang).eastAsian) {
        const std::string path = std::string(web::kFontFolder) + "/" + web::kCjkFontFile;
        if (!std::filesystem::exists(path, ec)) {
            const std::string url = std::string(web::kFontUrlFolder) + "/" + web::kCjkFontFile;
            vemo_web_fetch_file(url.c_str(), path.c_str());
            return std::nullopt;
        }
        // One face with no bold: the bold texts are emboldened.
        return FontFace{path, 0, "WenQuanYi Micro Hei", bold};
    }
    const std::string path =
        std::string(web::kFontFolder) + "/" + (bold ? web::kBoldFontFile : web::kFontFile);
    if (!std::filesystem::exists(path, ec)) {
        return std::nullopt;
    }
    return FontFace{path, 0, "DejaVu Sans", false};
}

}  // namespace vemo::sdl
