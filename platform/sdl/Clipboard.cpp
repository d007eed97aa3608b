/*
 * Passes std::string text to and from SDL's clipboard; a null read becomes an empty string.
 */
#include "platform/sdl/Clipboard.h"

#include <SDL.h>

namespace vemo::sdl {

bool SetClipboardText(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string ClipboardText() {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {};
    }
    // Copied first, since SDL's buffer is freed next.
    std::string out(text);
    SDL_free(text);
    return out;
}

}  // namespace vemo::sdl
