// Sound effects and music through SDL2_mixer. When no audio device can be
// opened (no sound card, as on CI) it runs on SDL's dummy audio driver, so
// every call still behaves: sounds load, voices play out their length.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"

struct Mix_Chunk;

namespace vemo::sdl {

class SdlAudio {
public:
    // `silent`: go straight to the dummy driver (headless runs).
    explicit SdlAudio(bool silent);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool Open() const { return open_; }
    // "dummy" when the dummy driver stands in for a real device.
    const std::string& Driver() const { return driver_; }

    engine::SoundId LoadSound(const std::string& resourcePath);
    engine::VoiceId Play(engine::SoundId sound, float volume, bool loop);
    void Stop(engine::VoiceId voice);
    bool IsPlaying(engine::VoiceId voice) const;

private:
    static constexpr int kChannels = 32;

    bool open_ = false;
    std::string driver_;
    std::vector<Mix_Chunk*> chunks_;
    std::map<std::string, engine::SoundId> byPath_;
    // A voice id is channel + kChannels * generation, so a stale id never
    // stops or reports a later sound on the same channel.
    std::vector<int> generation_ = std::vector<int>(kChannels, 0);
};

}  // namespace vemo::sdl
