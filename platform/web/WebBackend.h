// The browser's back end: the SDL2 back end drawing into the page's canvas,
// with what a browser does its own way — the network and the screen's wake
// lock asked of the page, addresses opened in a new tab, focus that follows
// the page's visibility as well as the window's, and the back button.
#pragma once

#include <vector>

#include "platform/engine/Backend.h"
#include "platform/sdl/SdlBackend.h"

namespace vemo::web {

class WebBackend final : public engine::Backend {
public:
    WebBackend();

    void Present(const engine::DrawList& frame) override;
    bool SaveScreenshot(const std::filesystem::path& file) override;
    void PollEvents(std::vector<engine::InputEvent>& out) override;
    void WaitForEvents(double seconds) override;
    engine::SoundId LoadSound(const std::string& resourcePath) override;
    engine::VoiceId Play(engine::SoundId sound, float volume, bool loop) override;
    void Stop(engine::VoiceId voice) override;
    bool IsPlaying(engine::VoiceId voice) const override;
    std::string SystemLanguage() const override;
    bool OpenUrl(const std::string& url) override;
    bool NetworkReachable() const override;
    void SetScreenSleep(bool allowed) override;

    // The page was hidden or shown again (another tab, the phone's home
    // screen): the game loses or regains focus, once per change whatever
    // mix of window and page events says so.
    void PageVisible(bool visible);
    // The browser's back button or gesture: the game's back key.
    void BackPressed();
    // A font file arrived: texts waiting for it are drawn.
    void FontFilesChanged();

    // Something for the next frame to handle: input, a focus change, a
    // redraw the page asked for.
    bool HasWork() const;
    bool TakeRedrawRequest();
    // Puts a quiet audio device to sleep; the seconds until it wants to be
    // asked again, so an idle page wakes for it.
    double TickAudio();

private:
    void Focus(bool focused, std::vector<engine::InputEvent>& out);

    sdl::SdlBackend sdl_;
    std::vector<engine::InputEvent> injected_;
    bool focused_ = true;
    bool pageVisible_ = true;
    bool wake_ = false;
};

}  // namespace vemo::web
