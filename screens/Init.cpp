#include "screens/Init.h"

#include <algorithm>

#include "core/FirstLaunch.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "screens/BannerAd.h"
#include "screens/CloudSave.h"

namespace vemo {

using engine::Color;

void Init::Describe(engine::BehaviourType<Init>& type) {
    type.Field("title", &Init::title);
    type.Operation("Blink", &Init::Blink);
    type.Operation("Play", &Init::Play);
}

void Init::Awake() {
    engine::Engine& eng = GetEngine();
    eng.SetTargetFrameRate(60);
    eng.SetScreenSleep(false);
    eng.SetMultiTouch(false);
    VemoData::MarkLoaded(engine::GetClock().Now());
    WriteFirstLaunchValues();
}

void Init::Start() {
    shownAt_ = GetEngine().Time();
    // The language follows the device's on the very first run only; later
    // the player's own choice stands.
    if (SecurePlayerPrefs::GetInt(VemoData::LanguageSelect, 0) == 0) {
        SecurePlayerPrefs::SetInt(VemoData::LanguageSelect, 1);
        clients::Localization::Main().SetCurrentLanguage(
            clients::Localization::LanguageFromLocale(GetEngine().SystemLanguage()));
        // The title's own texts were put up before the language was known.
        for (const engine::SceneObject& root : GetEngine().Roots()) {
            for (const engine::SceneObject& text :
                 root.FindInChildren(engine::ComponentKind::Text, true)) {
                text.Send("Refresh");
            }
        }
    }

    Blink();

    clients::GameServicesClient* services = clients::Clients::Installed().gameServices;
    if (services) {
        services->Initialize(
            clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
        services->SetDebugLogEnabled(false);
        services->Activate();
    }
    if (services && (GetEngine().NetworkReachable() || services->ReachableWithoutNetwork()) &&
        SecurePlayerPrefs::GetInt(VemoData::GPGDenied, 0) == 0) {
        // The answer may come after the screen is gone (it never is before
        // the callback here, but a stale answer must not act on a new screen).
        const engine::SceneObject self = Object();
        services->Authenticate([self](bool success) {
            if (Init* init = self.GetBehaviour<Init>()) {
                init->SignedIn(success);
            }
        });
        return;
    }
    if (!services) {
        engine::Log("start-up: no game services in this build; playing offline");
    }
    Play();
}

void Init::SignedIn(bool success) {
    if (!success) {
        Play();
        return;
    }
    SecurePlayerPrefs::SetInt(VemoData::GPGDenied, 0);
    StartSequence(SyncAfterTitle());
}

engine::Task Init::SyncAfterTitle() {
    // The cloud synchronisation ends by showing the banner and opening the
    // main menu itself, at once with local services: the title stands its
    // moment first. Without a cloud service the title goes on as usual.
    while (Shown() < TitleSeconds && !tapped_) {
        co_await engine::NextFrame();
    }
    if (!CloudSave::Sync()) {
        Play();
    }
}

double Init::Shown() const {
    return GetEngine().Time() - shownAt_;
}

void Init::OnAnyPointerUp(const engine::PointerEvent&) {
    tapped_ = true;
}

void Init::Play() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    StartSequence(PlaySequence());
}

engine::Task Init::PlaySequence() {
    const double from = GetEngine().Time();
    while (GetEngine().Time() - from < PauseSeconds && !tapped_) {
        co_await engine::NextFrame();
    }
    BannerAd::Show();
    LoadScene("Main");
}

Color Init::RandomColor(float min, float max) {
    engine::Random& dice = Random();
    const float r = dice.Range(min, max);
    const float g = dice.Range(min, max);
    const float b = dice.Range(min, max);
    return {r, g, b, 1};
}

void Init::Blink() {
    StartSequence(BlinkLoop());
}

engine::Task Init::BlinkLoop() {
    constexpr float dimMin = 0.3f, dimMax = 0.7f;
    blinkFrom_ = RandomColor(dimMin, dimMax);
    const engine::SceneObject text = title;
    engine::Engine* eng = &GetEngine();
    const engine::SceneObject self = Object();
    auto paint = [text](Color c) {
        if (engine::Text* t = text.GetText()) {
            t->color = c;
        }
    };
    for (;;) {
        const Color to = RandomColor(dimMin, dimMax);
        Tween(blinkFrom_, to, 0.5).OnStep(paint).OnComplete([this, eng, self, to, paint] {
            // The swing back to a bright colour, which the next pass starts from.
            blinkFrom_ = RandomColor(0.7f, 1.0f);
            eng->Tween(self, to, blinkFrom_, 0.5).OnStep(paint);
        });
        co_await engine::Wait(1.0);
    }
}

// ---- Starfall -----------------------------------------------------------------

Starfall* Starfall::instance = nullptr;

void Starfall::Describe(engine::BehaviourType<Starfall>& type) {
    type.Field("startColor1", &Starfall::startColor1);
    type.Field("startColor2", &Starfall::startColor2);
    type.Field("scenes", &Starfall::scenes);
    type.Operation("SetColor", &Starfall::SetColor);
}

void Starfall::Awake() {
    // Only a root survives a scene load: the effect leaves the layout first.
    Object().SetParent({});
    if (!KeepSingleton(instance)) {
        return;
    }
    SetColor();
}

void Starfall::Update(float) {
    engine::ParticleSystem* particles = Object().GetParticles();
    if (!particles) {
        return;
    }
    const std::string& scene = GetEngine().ActiveSceneName();
    const bool falls =
        scenes.empty() || std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
    if (falls && !particles->IsPlaying()) {
        particles->Play();
    } else if (!falls && particles->IsAlive()) {
        particles->Stop();
        particles->particles.clear();
    }
}

void Starfall::SetColor() {
    engine::ParticleSystem* particles = Object().GetParticles();
    if (!particles) {
        return;
    }
    particles->Stop();
    particles->startColor =
        SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0 ? startColor2 : startColor1;
    particles->Play();
}

}  // namespace vemo
