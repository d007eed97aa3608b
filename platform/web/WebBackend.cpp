#include "platform/web/WebBackend.h"

#include <utility>

#include "platform/engine/Log.h"
#include "platform/web/Browser.h"

namespace vemo::web {
namespace {

sdl::SdlOptions CanvasOptions() {
    sdl::SdlOptions o;
    // The page's style sizes the canvas to the viewport; SDL follows it (and
    // the device pixel ratio) and the game letter-boxes its canvas inside.
    o.width = 540;
    o.height = 960;
    // Closing the page's audio and opening it again in one frame leaves the
    // old output's queued callbacks calling into the freed device: a quiet
    // device is suspended instead, and resumed for the next sound.
    o.audioSleep = [](bool asleep) { vemo_web_audio_sleep(asleep ? 1 : 0); };
    return o;
}

}  // namespace

WebBackend::WebBackend() : sdl_(CanvasOptions()) {}

void WebBackend::Present(const engine::DrawList& frame) {
    sdl_.Present(frame);
}

bool WebBackend::SaveScreenshot(const std::filesystem::path& file) {
    return sdl_.SaveScreenshot(file);
}

void WebBackend::Focus(bool focused, std::vector<engine::InputEvent>& out) {
    if (focused == focused_) {
        return;  // the window's blur and the page's hiding say it twice
    }
    focused_ = focused;
    using Type = engine::InputEvent::Type;
    out.push_back({focused ? Type::FocusGained : Type::FocusLost, 0, 0});
}

void WebBackend::PollEvents(std::vector<engine::InputEvent>& out) {
    using Type = engine::InputEvent::Type;
    std::vector<engine::InputEvent> events;
    sdl_.PollEvents(events);
    for (const engine::InputEvent& e : events) {
        if (e.type == Type::FocusGained || e.type == Type::FocusLost) {
            // A hidden page keeps the focus lost, whatever the window says.
            Focus(e.type == Type::FocusGained && pageVisible_, out);
        } else if (e.type == Type::Quit) {
            // Closing the tab is not quitting the game: the page keeps its
            // state and the store is already written.
        } else {
            out.push_back(e);
        }
    }
    for (const engine::InputEvent& e : std::exchange(injected_, {})) {
        if (e.type == Type::FocusGained || e.type == Type::FocusLost) {
            Focus(e.type == Type::FocusGained, out);
        } else {
            out.push_back(e);
        }
    }
}

void WebBackend::WaitForEvents(double) {
    // The page's frame callback comes back by itself; nothing may block.
}

engine::SoundId WebBackend::LoadSound(const std::string& resourcePath) {
    return sdl_.LoadSound(resourcePath);
}
engine::VoiceId WebBackend::Play(engine::SoundId sound, float volume, bool loop) {
    return sdl_.Play(sound, volume, loop);
}
void WebBackend::Stop(engine::VoiceId voice) {
    sdl_.Stop(voice);
}
bool WebBackend::IsPlaying(engine::VoiceId voice) const {
    return sdl_.IsPlaying(voice);
}
double WebBackend::TickAudio() {
    return sdl_.TickAudio();
}

std::string WebBackend::SystemLanguage() const {
    return sdl_.SystemLanguage();  // SDL reads the browser's languages
}

bool WebBackend::OpenUrl(const std::string& url) {
    const bool allowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 ||
                         url.rfind("mailto:", 0) == 0;
    if (!allowed || url.find_first_of("\r\n") != std::string::npos) {
        engine::Log("system: refusing to open \"" + url + "\" (not a web address)");
        return false;
    }
    if (!vemo_web_open_url(url.c_str())) {
        engine::Log("system: the browser would not open " + url);
        return false;
    }
    return true;
}

bool WebBackend::NetworkReachable() const {
    return vemo_web_online() != 0;
}

void WebBackend::SetScreenSleep(bool allowed) {
    vemo_web_keep_awake(allowed ? 0 : 1);
}

void WebBackend::PageVisible(bool visible) {
    pageVisible_ = visible;
    injected_.push_back(
        {visible ? engine::InputEvent::Type::FocusGained : engine::InputEvent::Type::FocusLost, 0,
         0});
}

void WebBackend::BackPressed() {
    injected_.push_back({engine::InputEvent::Type::Back, 0, 0});
}

void WebBackend::FontFilesChanged() {
    sdl_.FontFilesChanged();
    wake_ = true;
}

bool WebBackend::HasWork() const {
    return wake_ || !injected_.empty() || sdl_.HasEvents();
}

bool WebBackend::TakeRedrawRequest() {
    const bool font = std::exchange(wake_, false);
    return sdl_.TakeRedrawRequest() || font;
}

}  // namespace vemo::web
