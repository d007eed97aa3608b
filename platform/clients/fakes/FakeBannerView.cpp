/*
 * Plays a banner by writing its state into the shared record and raising load events through the
 * scheduler. Operations are noted even after the banner is destroyed, but then they neither load
 * nor show anything. Destroy() and the destructor set the same flag, which the other operations
 * check.
 */
#include "platform/clients/fakes/FakeBannerView.h"

#include <utility>

namespace vemo::clients::fakes {

FakeBannerView::FakeBannerView(std::shared_ptr<FakeBannerRecord> record,
                               std::shared_ptr<ScriptedResults<AdLoadOutcome>> loads)
    : record_(std::move(record)), loads_(std::move(loads)) {}

FakeBannerView::~FakeBannerView() {
    record_->destroyed = true;
}

void FakeBannerView::Note(const char* operation) {
    record_->calls.emplace_back(operation);
    record_->callTimes.push_back(CallTime::Now());
}

void FakeBannerView::LoadAd(const AdRequest& request) {
    Note("LoadAd");
    if (record_->destroyed) {
        return;
    }
    record_->loadRequests.push_back(request);
    // Taken at the call, so outcomes go to loads in call order; a load on a destroyed banner uses
    // none up.
    const auto scripted = loads_->Take();
    scheduler_.Schedule(scripted.when, [this, outcome = scripted.result] {
        // Destroy() may come between the call and its delivery, and then no event is raised.
        if (record_->destroyed) {
            return;
        }
        // An empty ad unit id fails even a load scripted to succeed.
        if (outcome.loaded && !record_->adUnitId.empty()) {
            record_->loaded = true;
            handlers_.Raise(&Events::onAdLoaded);
        } else {
            const std::string message =
                outcome.loaded ? std::string("Invalid ad unit id") : outcome.message;
            // A failed load leaves `loaded` alone, so an ad from an earlier load stays.
            handlers_.Raise(&Events::onAdFailedToLoad, message);
        }
    });
}

void FakeBannerView::Show() {
    Note("Show");
    if (!record_->destroyed) {
        record_->visible = true;
    }
}

void FakeBannerView::Hide() {
    Note("Hide");
    if (!record_->destroyed) {
        record_->visible = false;
    }
}

void FakeBannerView::Destroy() {
    Note("Destroy");
    record_->destroyed = true;
    record_->visible = false;
}

Subscription FakeBannerView::Subscribe(Events events) {
    return handlers_.Add(std::move(events));
}

}  // namespace vemo::clients::fakes
