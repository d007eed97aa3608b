// The game's one sound player: the background music on the object's audio
// source and five short effects played over it, following the player's music
// ("Sound") and effect ("Effect") switches. It lives for the whole run and
// also keeps "PlayedTime" up to date when the game loses focus.
#pragma once

#include <string>

#include "platform/engine/Behaviour.h"

namespace vemo {

class AudioManager : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<AudioManager>& type);

    static AudioManager* instance;

    bool sound = false;
    bool effect = true;
    float vol = 1.0f;

    // Clip resource paths ("audio/button"), set up with the object.
    std::string _blockUpEffect;
    std::string _blockDownEffect;
    std::string _btnEffect;
    std::string _resetEffect;
    std::string _refusedEffect;  // a block let go where it cannot lie
    std::string _clearEffect;

    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

    void BlockUpEffect() { PlayEffect(_blockUpEffect); }
    void BlockDownEffect() { PlayEffect(_blockDownEffect); }
    void BtnEffect() { PlayEffect(_btnEffect); }
    void ResetEffect() { PlayEffect(_resetEffect); }
    void RefusedEffect() { PlayEffect(_refusedEffect); }
    void ClearEffect() { PlayEffect(_clearEffect); }
    void PlayBGM();
    void StopBGM();

    // Callers' shortcuts: the named effect on the live instance, if any.
    static void Play(void (AudioManager::*effectOf)());

private:
    void PlayEffect(const std::string& clip);
    engine::AudioSource* Source() const;
};

}  // namespace vemo
