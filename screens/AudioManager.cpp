/*
 * Plays music and effects through the object's one audio source, and uses focus changes to count
 * playing time and start a cloud sync. Awake settles which instance lives on, Start reads the two
 * switches from the saved preferences, and PlayEffect and PlayBGM check them at each call. Other
 * screens come in through the static Play, which forwards to the live instance.
 */
#include "screens/AudioManager.h"

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "screens/CloudSave.h"
#include "screens/PlayedTime.h"

namespace vemo {

AudioManager* AudioManager::instance = nullptr;

void AudioManager::Describe(engine::BehaviourType<AudioManager>& type) {
    type.Field("blockUpEffect", &AudioManager::_blockUpEffect);
    type.Field("blockDownEffect", &AudioManager::_blockDownEffect);
    type.Field("btnEffect", &AudioManager::_btnEffect);
    type.Field("resetEffect", &AudioManager::_resetEffect);
    type.Field("refusedEffect", &AudioManager::_refusedEffect);
    type.Field("clearEffect", &AudioManager::_clearEffect);
    type.Field("vol", &AudioManager::vol);
    type.Operation("BlockUpEffect", &AudioManager::BlockUpEffect);
    type.Operation("BlockDownEffect", &AudioManager::BlockDownEffect);
    type.Operation("BtnEffect", &AudioManager::BtnEffect);
    type.Operation("ResetEffect", &AudioManager::ResetEffect);
    type.Operation("RefusedEffect", &AudioManager::RefusedEffect);
    type.Operation("ClearEffect", &AudioManager::ClearEffect);
    type.Operation("PlayBGM", &AudioManager::PlayBGM);
    type.Operation("StopBGM", &AudioManager::StopBGM);
}

void AudioManager::Awake() {
    // Only a root survives a scene load, and the player may sit inside a
    // screen's layout: it leaves the layout first, so that the layout is not
    // kept along with it.
    Object().SetParent({});
    // A duplicate stops here, before it could be marked to survive scene loads as well.
    if (!KeepSingleton(instance)) {
        return;
    }
    Object().KeepAcrossLoads();
}

void AudioManager::Start() {
    // With nothing saved the defaults decide: 0 == 1 leaves music off, 1 == 1 turns effects on.
    // Any stored value other than 1 counts as off.
    sound = SecurePlayerPrefs::GetInt(VemoData::Sound, 0) == 1;
    effect = SecurePlayerPrefs::GetInt(VemoData::Effect, 1) == 1;
}

engine::AudioSource* AudioManager::Source() const {
    return Object().GetAudio();
}

void AudioManager::PlayEffect(const std::string& clip) {
    if (!effect || clip.empty()) {
        return;
    }
    if (engine::AudioSource* source = Source()) {
        source->PlayOneShot(clip, vol);
    }
}

void AudioManager::PlayBGM() {
    engine::AudioSource* source = Source();
    // The IsPlaying test lets callers ask repeatedly without restarting the track. The switch
    // matters only at the start: a track already running goes on until StopBGM.
    if (sound && source && !source->IsPlaying()) {
        source->Play();
    }
}

void AudioManager::StopBGM() {
    if (engine::AudioSource* source = Source()) {
        source->Stop();
    }
}

// Takes a member pointer, as in Play(&AudioManager::BtnEffect), so callers need no instance check
// of their own; without an instance the call is silent.
void AudioManager::Play(void (AudioManager::*effectOf)()) {
    if (instance) {
        (instance->*effectOf)();
    }
}

void AudioManager::OnApplicationFocus(bool hasFocus) {
    const engine::DateTime now = engine::GetClock().Now();
    if (!hasFocus) {
        PlayedTime::AddPlayingTime();
        return;
    }
    // Worked out before MarkLoaded(now) below, so the span runs from the earlier mark and not from
    // this return.
    const engine::TimeSpan away = now - VemoData::LoadedTime;
    const clients::GameServicesClient* services = clients::Clients::Installed().gameServices;
    if (PlayedTime::ShouldSyncOnReturn(away, services && services->IsAuthenticated())) {
        CloudSave::Sync();
    }
    VemoData::MarkLoaded(now);
}

}  // namespace vemo
