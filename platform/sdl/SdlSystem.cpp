// The back end's sound (handed to SdlAudio) and the system calls the game
// makes: language, web addresses, the network, screen sleep, the data folder.
#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>

#include "platform/engine/Log.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackend.h"

namespace vemo::sdl {
// ---------------------------------------------------------------- sound

engine::SoundId SdlBackend::LoadSound(const std::string& resourcePath) {
    return audio_->LoadSound(resourcePath);
}
engine::VoiceId SdlBackend::Play(engine::SoundId sound, float volume, bool loop) {
    return audio_->Play(sound, volume, loop);
}
void SdlBackend::Stop(engine::VoiceId voice) {
    audio_->Stop(voice);
}
bool SdlBackend::IsPlaying(engine::VoiceId voice) const {
    return audio_->IsPlaying(voice);
}
bool SdlBackend::AudioDeviceOpen() const {
    return audio_->DeviceOpen();
}
double SdlBackend::TickAudio() {
    return audio_->Tick();
}

// ---------------------------------------------------------------- system

std::string SdlBackend::SystemLanguage() const {
    std::string language = "en";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language && locales[0].language[0]) {
            language = locales[0].language;
            std::transform(language.begin(), language.end(), language.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        SDL_free(locales);
    }
    return language;
}

bool SdlBackend::OpenUrl(const std::string& url) {
    // Only web and mail addresses go to the system handler: never a file or
    // a program named by data.
    const bool allowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 ||
                         url.rfind("mailto:", 0) == 0 || url.rfind("market://", 0) == 0;
    if (!allowed || url.find_first_of("\r\n") != std::string::npos) {
        engine::Log("system: refusing to open \"" + url + "\" (not a web address)");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        engine::Log("system: cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool SdlBackend::NetworkReachable() const {
    // Asked every frame by some screens: look at the interfaces at most once
    // a second. Listing them never waits on the network.
    const uint64_t now = SDL_GetTicks64();
    if (networkChecked_ && now - networkCheckedAt_ < 1000) {
        return networkUp_;
    }
    networkChecked_ = true;
    networkCheckedAt_ = now;
    networkUp_ = false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) ||
                !(i->ifa_flags & IFF_RUNNING)) {
                continue;
            }
            if (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6) {
                networkUp_ = true;
                break;
            }
        }
        freeifaddrs(list);
    }
    return networkUp_;
}

void SdlBackend::SetScreenSleep(bool allowed) {
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

std::filesystem::path SdlBackend::DefaultDataDir() {
    std::filesystem::path dir;
    if (char* path = SDL_GetPrefPath("orvane", "vemo")) {
        dir = path;
        SDL_free(path);
    }
    return dir;
}

}  // namespace vemo::sdl
