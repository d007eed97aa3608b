// Sound effects and music through SDL2_mixer. The audio device is opened
// only when a sound starts and closed again once everything has been quiet
// for a moment, so an idle game keeps no audio thread waking. When no audio
// device can be opened (no sound card, as on CI) it runs on SDL's dummy
// audio driver, so every call still behaves: sounds load, voices play out
// their length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"

struct Mix_Chunk;

namespace vemo::sdl {

class SdlAudio {
public:
    // Puts a quiet device to sleep (true) and wakes it before the next sound
    // (false), for platforms where closing and reopening a device is unsafe:
    // a browser may still deliver audio callbacks queued for a closed one.
    using SleepHook = std::function<void(bool asleep)>;

    // `silent`: go straight to the dummy driver (headless runs), with a short
    // buffer so that closing it does not wait long. `lingerSeconds`: how long
    // the device stays open after the last sound ends. With `sleep`, a quiet
    // device is put to sleep through it instead of being closed.
    explicit SdlAudio(bool silent, double lingerSeconds = 2.0, SleepHook sleep = {});
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Whether an audio device is open right now.
    bool DeviceOpen() const { return open_; }
    // Whether the open device was put to sleep (only with a sleep hook).
    bool Asleep() const { return asleep_; }
    // The driver of the open (or last opened) device; "dummy" when the dummy
    // driver stands in for a real device.
    const std::string& Driver() const { return driver_; }

    engine::SoundId LoadSound(const std::string& resourcePath);
    engine::VoiceId Play(engine::SoundId sound, float volume, bool loop);
    void Stop(engine::VoiceId voice);
    bool IsPlaying(engine::VoiceId voice) const;

    // Closes the device (or puts it to sleep) once it has been silent for the
    // linger time. Returns the seconds until it next wants to be asked
    // (infinity: nothing open or awake).
    double Tick();

private:
    static constexpr int kChannels = 32;

    bool OpenDevice();
    void CloseDevice();
    bool LoadChunk(size_t index);

    bool silent_ = false;
    double linger_ = 2.0;
    bool open_ = false;
    bool unusable_ = false;  // no device and no dummy either: stay silent
    SleepHook sleep_;
    bool asleep_ = false;
    std::string driver_;
    int frequency_ = 0, channels_ = 0;
    uint16_t format_ = 0;
    uint64_t quietSince_ = 0;  // SDL ticks; 0 while something plays
    std::vector<std::filesystem::path> files_;
    std::vector<Mix_Chunk*> chunks_;  // null until the device is open
    std::map<std::string, engine::SoundId> byPath_;
    // A voice id is channel + kChannels * generation, so a stale id never
    // stops or reports a later sound on the same channel.
    std::vector<int> generation_ = std::vector<int>(kChannels, 0);
};

}  // namespace vemo::sdl
