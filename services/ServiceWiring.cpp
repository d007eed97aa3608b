/*
 * Connects the game's screens and board to the online services through callbacks, and takes those
 * callbacks back when the wiring ends. The constructor installs the clients through State, fills
 * the player's account door when there is an account, gives SavedGames its host, sets the hooks
 * for saves, clears and banner, and starts an AdController when there is an ads client. The hooks
 * sit in places that outlast one wiring, so the destructor empties them while the state they lead
 * to still exists. Several callbacks keep raw pointers from Parts, so those clients must outlive
 * this object.
 */
#include "services/ServiceWiring.h"

#include "board/BoardHooks.h"
#include "platform/clients/AccountClient.h"
#include "platform/clients/BannerView.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "screens/BannerAd.h"
#include "screens/CloudSave.h"
#include "screens/LocalizedText.h"
#include "screens/PlayerAccount.h"
#include "services/AdController.h"
#include "services/Controller.h"
#include "services/LevelClears.h"
#include "services/Notice.h"
#include "services/SavedGames.h"
#include "services/ServiceScreens.h"

namespace vemo {

namespace {

// The settings panel's words for what a link request came to.
PlayerAccount::LinkOutcome LinkOutcome(const clients::LinkAnswer& answer) {
    using clients::LinkProblem;
    PlayerAccount::LinkOutcome out;
    out.ok = answer.problem == LinkProblem::None;
    // Only a code of full length is shown, split after its fourth character for reading. For an
    // answer that carries no such code, out.code keeps its default.
    if (answer.code.size() == clients::LinkCodeLength) {
        out.code = answer.code.substr(0, 4) + " " + answer.code.substr(4);
    }
    switch (answer.problem) {
        case LinkProblem::None:
            break;
        case LinkProblem::NoServer:
            out.problemTerm = PlayerAccount::LinkNoServerTerm;
            break;
        case LinkProblem::Offline:
            out.problemTerm = PlayerAccount::LinkOfflineTerm;
            break;
        case LinkProblem::NotSignedIn:
            out.problemTerm = PlayerAccount::LinkNotSignedInTerm;
            break;
        case LinkProblem::BadCode:
            out.problemTerm = PlayerAccount::LinkBadCodeTerm;
            break;
        case LinkProblem::TooMany:
            out.problemTerm = PlayerAccount::LinkTooManyTerm;
            break;
        case LinkProblem::NotSaved:
            out.problemTerm = PlayerAccount::LinkNotSavedTerm;
            break;
    }
    return out;
}

}  // namespace

// Member order matters: members are built from the top and destroyed from the bottom, so the
// installed clients are released before the saved-games host goes. The destructor body of
// ServiceWiring runs before either.
struct ServiceWiring::State {
    State(engine::Engine& e, const Parts& p)
        : parts(p), host(e), installed({p.gameServices, p.ads, p.analytics, p.share}) {}
    Parts parts;
    EngineSavedGamesHost host;
    clients::ScopedClients installed;
};

ServiceWiring::ServiceWiring(engine::Engine& engine, Parts parts)
    : state_(std::make_unique<State>(engine, parts)) {
    RegisterServiceBehaviours(engine);
    if (clients::AccountClient* account = parts.account) {
        UseGameScreens(engine, *account);
        clients::GameServicesClient* services = parts.gameServices;
        // The link callbacks are filled in below only when the account can link devices.
        PlayerAccount::Account door{
            [account] { return account->PlayerName(); },
            [account, services](const std::string& name, std::string& problemTerm) {
                return SavedGames::RenameAccount(*account, *services, name, problemTerm);
            },
            {},
            {}};
        if (account->LinksDevices()) {
            door.showLinkCode = [account](PlayerAccount::LinkDone done) {
                account->RequestLinkCode(
                    [done](const clients::LinkAnswer& answer) { done(LinkOutcome(answer)); });
            };
            // Joined, the device plays as the other one's account: a sync
            // brings that account's progress here (and this device's there).
            // The sync reloads the main menu when it brings progress, so the
            // news is told by a notice that outlasts the panel too.
            door.useLinkCode = [account, &engine](const std::string& code,
                                                  PlayerAccount::LinkDone done) {
                account->UseLinkCode(code, [done, &engine](const clients::LinkAnswer& answer) {
                    done(LinkOutcome(answer));
                    if (answer.problem == clients::LinkProblem::None) {
                        clients::Localization& l10n = clients::Localization::Main();
                        ShowNotice(engine, l10n.GetTranslation(PlayerAccount::LinkJoinedTerm),
                                   LocalizedText::LanguageCode(l10n.CurrentLanguage()));
                        SavedGames::Instance().GPGSync();
                    }
                });
            };
        }
        PlayerAccount::Install(std::move(door));
    }
    // The host lives inside the heap-allocated state, so this pointer stays good until the
    // destructor sets it back to null.
    SavedGames::Instance().SetHost(&state_->host);
    CloudSave::InstallSync([] { SavedGames::Instance().GPGSync(); });
    CloudSave::InstallChooser([] { SavedGames::Instance().OpenSavedGameUI(); });
    BoardHooks::SetClearHandler(LevelClears::Handle);
    // The view is looked up at each call, not captured here: the ads controller makes it later,
    // and without an ads client there may be none to show.
    BannerAd::InstallShow([] {
        if (AdController::bannerView) {
            AdController::bannerView->Show();
        }
    });
    if (parts.relabelBanner) {
        BannerAd::InstallRelabel(parts.relabelBanner);
    }
    if (parts.ads) {
        // The ads controller of the whole run: it makes the two banner views
        // at the first frame and keeps the rewarded slot's handlers.
        const engine::SceneObject controller = engine.CreateObject("AdController");
        // A scene load would otherwise take the controller away with the scene's other objects.
        controller.KeepAcrossLoads();
        controller.AddBehaviour<AdController>();
    }
}

ServiceWiring::~ServiceWiring() {
    // The banner views end with the ads client that draws them.
    AdController::DestroyBanners();
    // Controller holds a banner view of its own, apart from the AdController's, and it too has to
    // go before the clients do.
    if (Controller::bannerView) {
        Controller::bannerView->Destroy();
        Controller::bannerView.reset();
    }
    if (state_->parts.account) {
        // The account belongs to the caller and may live on, so it must not keep screens tied to
        // this engine.
        state_->parts.account->SetScreens({});
    }
    PlayerAccount::Install({});
    BoardHooks::SetClearHandler({});
    CloudSave::InstallSync({});
    CloudSave::InstallChooser({});
    BannerAd::InstallShow({});
    BannerAd::InstallRelabel({});
    SavedGames::Instance().SetHost(nullptr);
    // SavedGames is shared across wirings, so its leaving flag is cleared for the next one.
    SavedGames::Instance().SetLeaving(false);
}

// Needs parts.gameServices to be set.
void ServiceWiring::SignInDirectly() {
    SavedGames::SignInDirectly(*state_->parts.gameServices);
}

}  // namespace vemo
