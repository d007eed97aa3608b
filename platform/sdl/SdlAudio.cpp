#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace vemo::sdl {
namespace {

// A sound file is checked when it is asked for, before any device exists:
// WAV files are read through once, Ogg files must start as one.
bool LooksPlayable(const std::filesystem::path& file, std::string& why) {
    if (file.extension() == ".wav") {
        SDL_AudioSpec spec{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length)) {
            why = SDL_GetError();
            return false;
        }
        SDL_FreeWAV(buffer);
        return true;
    }
    char magic[4] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(magic, 4) || std::memcmp(magic, "OggS", 4) != 0) {
        why = "not an Ogg file";
        return false;
    }
    return true;
}

// SDL2_mixer and the decoders it brings in (a dozen and more libraries:
// synthesizers, sound servers, tracker formats) are loaded at the first
// sound rather than at start: most starts, and every headless one that plays
// nothing, never need them. The web build links the mixer in.
struct Mixer {
#define VEMO_MIXER_FUNCTIONS(X)                                                             \
    X(Init)                                                                                 \
    X(Quit) X(OpenAudio) X(CloseAudio) X(AllocateChannels) X(QuerySpec) X(FreeChunk)        \
        X(HaltChannel) X(HaltMusic) X(LoadWAV) X(Playing) X(PlayingMusic) X(GroupAvailable) \
            X(Volume) X(PlayChannel)
#define VEMO_MIXER_POINTER(name) decltype(&Mix_##name) name = nullptr;
    VEMO_MIXER_FUNCTIONS(VEMO_MIXER_POINTER)
#undef VEMO_MIXER_POINTER
};

// The mixer, loaded on the first call; null (said once in the log) when it
// cannot be, and the game plays nothing. Everything past an open device
// calls it through `mixer`.
const Mixer* mixer = nullptr;
const Mixer* LoadMixer() {
    static const Mixer* const loaded = []() -> const Mixer* {
        static Mixer m;
#ifdef __EMSCRIPTEN__
#define VEMO_MIXER_LINKED(name) m.name = &Mix_##name;
        VEMO_MIXER_FUNCTIONS(VEMO_MIXER_LINKED)
#undef VEMO_MIXER_LINKED
#else
        void* library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!library) {
            engine::Log(std::string("audio: cannot load SDL2_mixer (") + SDL_GetError() +
                        "): playing nothing");
            return nullptr;
        }
        bool complete = true;
#define VEMO_MIXER_FIND(name)                                                                  \
    m.name = reinterpret_cast<decltype(&Mix_##name)>(SDL_LoadFunction(library, "Mix_" #name)); \
    complete = complete && m.name != nullptr;
        VEMO_MIXER_FUNCTIONS(VEMO_MIXER_FIND)
#undef VEMO_MIXER_FIND
        if (!complete) {
            engine::Log("audio: SDL2_mixer lacks a function the game uses: playing nothing");
            SDL_UnloadObject(library);
            return nullptr;
        }
        // Kept loaded to the end: its threads and decoders live in it.
#endif
        return &m;
    }();
    return loaded;
}
#undef VEMO_MIXER_FUNCTIONS

}  // namespace

SdlAudio::SdlAudio(bool silent, double lingerSeconds, SleepHook sleep)
    : silent_(silent), linger_(std::max(0.0, lingerSeconds)), sleep_(std::move(sleep)) {
    if (silent_) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
}

SdlAudio::~SdlAudio() {
    CloseDevice();
    for (Mix_Chunk* chunk : chunks_) {
        if (chunk) {
            mixer->FreeChunk(chunk);
        }
    }
    if (mixer) {
        mixer->Quit();
    }
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlAudio::OpenDevice() {
    if (open_) {
        return true;
    }
    if (unusable_) {
        return false;
    }
    // The dummy driver mixes one buffer per wake and waits two buffers when
    // closed: a short buffer keeps a headless exit quick.
    mixer = LoadMixer();
    if (!mixer) {
        unusable_ = true;
        return false;
    }
    mixer->Init(MIX_INIT_OGG);
    const int samples = silent_ ? 128 : 1024;
    auto open = [samples] {
        return (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) &&
               mixer->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, samples) == 0;
    };
    if (!open()) {
        const std::string reason = SDL_GetError();
        // No device: run on the dummy driver so the game's sound calls keep
        // their meaning (a voice plays for its length) without a sound card.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        silent_ = true;
        if (!open()) {
            engine::Log("audio: no sound at all (" + reason + ", dummy driver: " + SDL_GetError() +
                        ")");
            unusable_ = true;
            return false;
        }
        engine::Log("audio: no sound device (" + reason + "): playing silently");
    }
    open_ = true;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    mixer->AllocateChannels(kChannels);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    mixer->QuerySpec(&frequency, &format, &channels);
    if (frequency != frequency_ || format != format_ || channels != channels_) {
        // Chunks are converted for the device: a device of another format
        // needs them loaded again.
        for (Mix_Chunk*& chunk : chunks_) {
            if (chunk) {
                mixer->FreeChunk(chunk);
                chunk = nullptr;
            }
        }
        frequency_ = frequency;
        format_ = format;
        channels_ = channels;
    }
    quietSince_ = 0;
    return true;
}

void SdlAudio::CloseDevice() {
    if (!open_) {
        return;
    }
    mixer->HaltChannel(-1);
    mixer->HaltMusic();
    mixer->CloseAudio();
    open_ = false;
    asleep_ = false;
    quietSince_ = 0;
}

bool SdlAudio::LoadChunk(size_t index) {
    if (chunks_[index]) {
        return true;
    }
    chunks_[index] = mixer->LoadWAV(files_[index].c_str());
    if (!chunks_[index]) {
        engine::Log("audio: cannot load " + files_[index].string() + ": " + Mix_GetError());
    }
    return chunks_[index] != nullptr;
}

double SdlAudio::Tick() {
    if (!open_ || asleep_) {
        return std::numeric_limits<double>::infinity();
    }
    const uint64_t now = SDL_GetTicks64();
    if (mixer->Playing(-1) > 0 || mixer->PlayingMusic()) {
        quietSince_ = 0;
        return linger_;
    }
    if (quietSince_ == 0) {
        quietSince_ = std::max<uint64_t>(now, 1);
    }
    const double quiet = static_cast<double>(now - quietSince_) / 1000.0;
    if (quiet >= linger_) {
        if (sleep_) {
            asleep_ = true;
            sleep_(true);
        } else {
            CloseDevice();
        }
        return std::numeric_limits<double>::infinity();
    }
    return linger_ - quiet;
}

engine::SoundId SdlAudio::LoadSound(const std::string& resourcePath) {
    if (auto it = byPath_.find(resourcePath); it != byPath_.end()) {
        return it->second;
    }
    engine::SoundId id = -1;
    std::optional<std::filesystem::path> file = engine::Resources::Resolve(resourcePath, ".wav");
    if (!file || !std::filesystem::exists(*file)) {
        file = engine::Resources::Resolve(resourcePath, ".ogg");
    }
    std::string why;
    if (!file || !std::filesystem::exists(*file)) {
        engine::Log("audio: no sound \"" + resourcePath + "\" (.wav or .ogg under content/)");
    } else if (!LooksPlayable(*file, why)) {
        engine::Log("audio: cannot load " + file->string() + ": " + why);
    } else {
        id = static_cast<engine::SoundId>(files_.size());
        files_.push_back(*file);
        chunks_.push_back(nullptr);
    }
    byPath_.emplace(resourcePath, id);
    return id;
}

engine::VoiceId SdlAudio::Play(engine::SoundId sound, float volume, bool loop) {
    if (sound < 0 || sound >= static_cast<int>(files_.size()) || !OpenDevice() ||
        !LoadChunk(static_cast<size_t>(sound))) {
        return -1;
    }
    if (std::exchange(asleep_, false)) {
        sleep_(false);
        quietSince_ = 0;
    }
    // The channel's volume is set before the sound starts on it: set after,
    // the first moments would play at the volume of the channel's last sound.
    int channel = mixer->GroupAvailable(-1);
    if (channel < 0 || channel >= kChannels) {
        return -1;
    }
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    mixer->Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
    channel = mixer->PlayChannel(channel, chunks_[static_cast<size_t>(sound)], loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        return -1;
    }
    quietSince_ = 0;
    const int generation = ++generation_[static_cast<size_t>(channel)] & 0xFFFFF;
    return channel + kChannels * generation;
}

void SdlAudio::Stop(engine::VoiceId voice) {
    if (IsPlaying(voice)) {
        mixer->HaltChannel(voice % kChannels);
    }
}

bool SdlAudio::IsPlaying(engine::VoiceId voice) const {
    if (!open_ || voice < 0) {
        return false;
    }
    const int channel = voice % kChannels;
    const int generation = voice / kChannels;
    return (generation_[static_cast<size_t>(channel)] & 0xFFFFF) == generation &&
           mixer->Playing(channel) != 0;
}

}  // namespace vemo::sdl
