#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace vemo::sdl {
namespace {

bool OpenMixer() {
    return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
}

}  // namespace

SdlAudio::SdlAudio(bool silent) {
    Mix_Init(MIX_INIT_OGG);
    if (silent) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenMixer()) {
        open_ = true;
    } else {
        const std::string reason = SDL_GetError();
        // No device: run on the dummy driver so the game's sound calls keep
        // their meaning (a voice plays for its length) without a sound card.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenMixer()) {
            open_ = true;
            engine::Log("audio: no sound device (" + reason + "): playing silently");
        } else {
            engine::Log("audio: no sound at all (" + reason + ", dummy driver: " + SDL_GetError() +
                        ")");
        }
    }
    if (open_) {
        const char* name = SDL_GetCurrentAudioDriver();
        driver_ = name ? name : "";
        Mix_AllocateChannels(kChannels);
    }
}

SdlAudio::~SdlAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
    }
    for (Mix_Chunk* chunk : chunks_) {
        if (chunk) {
            Mix_FreeChunk(chunk);
        }
    }
    if (open_) {
        Mix_CloseAudio();
    }
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

engine::SoundId SdlAudio::LoadSound(const std::string& resourcePath) {
    if (auto it = byPath_.find(resourcePath); it != byPath_.end()) {
        return it->second;
    }
    engine::SoundId id = -1;
    if (open_) {
        std::optional<std::filesystem::path> file =
            engine::Resources::Resolve(resourcePath, ".wav");
        if (!file || !std::filesystem::exists(*file)) {
            file = engine::Resources::Resolve(resourcePath, ".ogg");
        }
        if (!file || !std::filesystem::exists(*file)) {
            engine::Log("audio: no sound \"" + resourcePath + "\" (.wav or .ogg under content/)");
        } else if (Mix_Chunk* chunk = Mix_LoadWAV(file->c_str())) {
            id = static_cast<engine::SoundId>(chunks_.size());
            chunks_.push_back(chunk);
        } else {
            engine::Log("audio: cannot load " + file->string() + ": " + Mix_GetError());
        }
    }
    byPath_.emplace(resourcePath, id);
    return id;
}

engine::VoiceId SdlAudio::Play(engine::SoundId sound, float volume, bool loop) {
    if (!open_ || sound < 0 || sound >= static_cast<int>(chunks_.size())) {
        return -1;
    }
    // The channel's volume is set before the sound starts on it: set after,
    // the first moments would play at the volume of the channel's last sound.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= kChannels) {
        return -1;
    }
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
    channel = Mix_PlayChannel(channel, chunks_[static_cast<size_t>(sound)], loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        return -1;
    }
    const int generation = ++generation_[static_cast<size_t>(channel)] & 0xFFFFF;
    return channel + kChannels * generation;
}

void SdlAudio::Stop(engine::VoiceId voice) {
    if (IsPlaying(voice)) {
        Mix_HaltChannel(voice % kChannels);
    }
}

bool SdlAudio::IsPlaying(engine::VoiceId voice) const {
    if (!open_ || voice < 0) {
        return false;
    }
    const int channel = voice % kChannels;
    const int generation = voice / kChannels;
    return (generation_[static_cast<size_t>(channel)] & 0xFFFFF) == generation &&
           Mix_Playing(channel) != 0;
}

}  // namespace vemo::sdl
