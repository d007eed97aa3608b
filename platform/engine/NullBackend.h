// A back end with no window, no sound card and no network: it keeps what the
// engine hands it so tests and headless runs can look at it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"

namespace vemo::engine {

class NullBackend final : public Backend {
public:
    struct SoundCall {
        enum class Kind : uint8_t { Play, Stop } kind = Kind::Play;
        std::string clip;  // resource path
        float volume = 1;
        bool loop = false;
        VoiceId voice = -1;
    };

    void Present(const DrawList& frame) override;
    // Writes the last frame's draw list as text (no pixels: there is no
    // renderer here) so callers can see a file appear; false if it cannot.
    bool SaveScreenshot(const std::filesystem::path& file) override;
    void PollEvents(std::vector<InputEvent>& out) override;
    void WaitForEvents(double seconds) override;

    SoundId LoadSound(const std::string& resourcePath) override;
    VoiceId Play(SoundId sound, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;

    std::string SystemLanguage() const override { return language; }
    bool OpenUrl(const std::string& url) override;
    bool NetworkReachable() const override { return networkReachable; }
    void SetScreenSleep(bool allowed) override { screenSleepAllowed = allowed; }

    // What happened, for tests.
    std::vector<DrawList> frames;  // every presented frame, when keepFrames
    DrawList lastFrame;
    size_t presentCount = 0;
    bool keepFrames = false;
    std::vector<SoundCall> sounds;
    std::vector<std::string> openedUrls;
    std::vector<std::filesystem::path> screenshots;
    double waitedSeconds = 0;

    // Scripted surroundings.
    std::deque<InputEvent> pendingEvents;  // handed out by the next PollEvents
    std::string language = "en";
    bool networkReachable = false;
    bool screenSleepAllowed = true;
    // A voice plays until it is stopped or a test ends it here (a clip
    // running out).
    void EndVoice(VoiceId voice);

private:
    std::vector<std::string> loaded_;
    std::vector<bool> playing_;
    std::vector<bool> looping_;
};

}  // namespace vemo::engine
