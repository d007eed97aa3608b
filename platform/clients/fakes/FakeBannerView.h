// FOR TESTS ONLY: a banner of the fake ads client. Its record stays with the
// client after the game lets the banner go, so a test can still ask what
// happened to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clients/BannerView.h"
#include "platform/clients/HandlerList.h"
#include "platform/clients/fakes/AdLoadOutcome.h"
#include "platform/clients/fakes/CallTime.h"
#include "platform/clients/fakes/FakeScheduler.h"
#include "platform/clients/fakes/ScriptedResults.h"

namespace vemo::clients::fakes {

struct FakeBannerRecord {
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    // A new banner is visible (it appears once it has an ad) until hidden.
    bool visible = true;
    bool loaded = false;
    // Destroy() was called, or the game dropped the banner object.
    bool destroyed = false;
    std::vector<AdRequest> loadRequests;
    // Operation names in call order ("LoadAd", "Show", "Hide", "Destroy").
    std::vector<std::string> calls;
    std::vector<CallTime> callTimes;

    // On screen: visible, with an ad, not destroyed.
    bool OnScreen() const { return visible && loaded && !destroyed; }
};

class FakeBannerView final : public BannerView {
public:
    FakeBannerView(std::shared_ptr<FakeBannerRecord> record,
                   std::shared_ptr<ScriptedResults<AdLoadOutcome>> loads);
    ~FakeBannerView() override;

    void LoadAd(const AdRequest& request) override;
    void Show() override;
    void Hide() override;
    void Destroy() override;
    Subscription Subscribe(Events events) override;

    const FakeBannerRecord& Record() const { return *record_; }
    FakeScheduler& Scheduler() { return scheduler_; }

private:
    void Note(const char* operation);

    std::shared_ptr<FakeBannerRecord> record_;
    std::shared_ptr<ScriptedResults<AdLoadOutcome>> loads_;
    HandlerList<Events> handlers_;
    FakeScheduler scheduler_;
};

}  // namespace vemo::clients::fakes
