/*
 * Takes the place of screen, input and sound by recording what it is asked to do and replaying
 * queued events. Sound ids are list positions: LoadSound returns an index into loaded_, Play
 * checks it and returns an index into playing_, which Stop, IsPlaying and EndVoice then use. Ended
 * voices keep their place, so an id is not handed out again.
 */
#include "platform/engine/NullBackend.h"

#include <sstream>

#include "platform/engine/FileWrite.h"
#include "platform/engine/Log.h"

namespace vemo::engine {

void NullBackend::Present(const DrawList& frame) {
    ++presentCount;
    lastFrame = frame;
    if (keepFrames) {
        frames.push_back(frame);
    }
}

// Writes the last presented frame as text, one line per draw command with its position, size,
// colour and sprite or text. The path joins screenshots only after the write succeeded.
bool NullBackend::SaveScreenshot(const std::filesystem::path& file) {
    std::ostringstream out;
    out << "null back end: " << lastFrame.commands.size() << " draw commands\n";
    for (const DrawCommand& c : lastFrame.commands) {
        out << (c.kind == DrawCommand::Kind::Image ? "image " : "text ") << c.x << ' ' << c.y << ' '
            << c.width << ' ' << c.height << ' ' << c.color.r << ' ' << c.color.g << ' '
            << c.color.b << ' ' << c.color.a << ' '
            << (c.kind == DrawCommand::Kind::Image ? c.sprite : c.text) << '\n';
    }
    std::string error;
    if (!WriteFileAtomically(file, out.str(), error)) {
        Log("screenshot: " + error);
        return false;
    }
    screenshots.push_back(file);
    return true;
}

void NullBackend::PollEvents(std::vector<InputEvent>& out) {
    while (!pendingEvents.empty()) {
        out.push_back(pendingEvents.front());
        pendingEvents.pop_front();
    }
}

void NullBackend::WaitForEvents(double seconds) {
    // Returns at once; the time is only added up.
    waitedSeconds += seconds;
}

SoundId NullBackend::LoadSound(const std::string& resourcePath) {
    if (resourcePath.empty()) {
        return -1;
    }
    // A path loaded again keeps its id: "a", "b", "a" give 0, 1, 0. Whether the resource exists is
    // not checked.
    for (size_t i = 0; i < loaded_.size(); ++i) {
        if (loaded_[i] == resourcePath) {
            return static_cast<SoundId>(i);
        }
    }
    loaded_.push_back(resourcePath);
    return static_cast<SoundId>(loaded_.size() - 1);
}

VoiceId NullBackend::Play(SoundId sound, float volume, bool loop) {
    if (sound < 0 || static_cast<size_t>(sound) >= loaded_.size()) {
        return -1;
    }
    // The size before the push is the new voice's index, so the first Play gives 0 and the next 1,
    // even if voice 0 has stopped.
    const auto voice = static_cast<VoiceId>(playing_.size());
    playing_.push_back(true);
    looping_.push_back(loop);
    sounds.push_back(
        {SoundCall::Kind::Play, loaded_[static_cast<size_t>(sound)], volume, loop, voice});
    return voice;
}

void NullBackend::Stop(VoiceId voice) {
    if (voice < 0 || static_cast<size_t>(voice) >= playing_.size()) {
        return;
    }
    playing_[static_cast<size_t>(voice)] = false;
    // A voice that has already ended is recorded again; only an id out of range is ignored.
    sounds.push_back({SoundCall::Kind::Stop, {}, 0, false, voice});
}

bool NullBackend::IsPlaying(VoiceId voice) const {
    return voice >= 0 && static_cast<size_t>(voice) < playing_.size() &&
           playing_[static_cast<size_t>(voice)];
}

// Ends a voice as Stop does but adds nothing to sounds.
void NullBackend::EndVoice(VoiceId voice) {
    if (voice >= 0 && static_cast<size_t>(voice) < playing_.size()) {
        playing_[static_cast<size_t>(voice)] = false;
    }
}

bool NullBackend::OpenUrl(const std::string& url) {
    openedUrls.push_back(url);
    return true;
}

}  // namespace vemo::engine
