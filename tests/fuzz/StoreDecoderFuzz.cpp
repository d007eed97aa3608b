// Whatever bytes a player or a broken disk leaves in the save store, decoding
// an entry ends in a value or in "missing", never in a crash.
#include <cstdint>
#include <string_view>

#include "core/PrefsCipher.h"
#include "core/SecurePlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto& cipher = vemo::SecurePlayerPrefs::Cipher();
    if (const auto value = cipher.DecodeValue(text)) {
        // Anything that decodes must encode back to the same stored text.
        if (cipher.EncodeValue(*value) != text) {
            __builtin_trap();
        }
    }
    (void)vemo::PrefsCipher::Base64Decode(text);
    return 0;
}
