/*
 * Looks up the audio object, the clear handler and the service clients afresh at each call, so any
 * of them may be absent or arrive later, and the caller simply gets false meanwhile.
 */
#include "board/BoardHooks.h"

#include <utility>

#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/MobileAdsClient.h"
#include "platform/clients/RewardedVideoAd.h"
#include "platform/engine/Engine.h"

namespace vemo::BoardHooks {

namespace {
// A function-local static is built on first use, so a handler can be installed even during static
// initialisation elsewhere.
ClearHandler& Handler() {
    static ClearHandler handler;
    return handler;
}
}  // namespace

bool PlayEffect(engine::Engine& engine, std::string_view effect) {
    const engine::SceneObject audio = engine.Find(AudioManagerName);
    return audio && audio.Send(effect) > 0;
}

ClearHandler SetClearHandler(ClearHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

bool ReportClear(const LevelCleared& clear) {
    // Calling an empty std::function throws, so emptiness is tested first.
    if (!Handler()) {
        return false;
    }
    Handler()(clear);
    return true;
}

bool SignedIn() {
    clients::GameServicesClient* services = clients::Clients::Installed().gameServices;
    return services != nullptr && services->IsAuthenticated();
}

bool RewardedVideoLoaded() {
    clients::MobileAdsClient* ads = clients::Clients::Installed().ads;
    return ads != nullptr && ads->RewardBasedVideo().IsLoaded();
}

}  // namespace vemo::BoardHooks
