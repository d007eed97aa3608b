// FOR TESTS ONLY: a share sheet that records the intents it is given. It
// never ships: the game's own build does not link it. Whether a chooser
// opens is scripted (opened, on the next drain, by default); an intent a real
// sharer would refuse (see ShareIntent::Problem) never opens one.
#pragma once

#include <string>
#include <vector>

#include "platform/clients/ShareSheet.h"
#include "platform/clients/fakes/CallTime.h"
#include "platform/clients/fakes/FakeScheduler.h"
#include "platform/clients/fakes/ScriptedResults.h"

namespace vemo::clients::fakes {

class FakeShareSheet final : public ShareSheet {
public:
    struct Shared {
        ShareIntent intent;
        std::string chooserTitle;
        CallTime time;
    };

    ScriptedResults<bool> opens{true};

    const std::vector<Shared>& Intents() const { return intents_; }
    // Chooser opened per call, in call order, as delivered so far.
    const std::vector<bool>& Outcomes() const { return outcomes_; }
    FakeScheduler& Scheduler() { return scheduler_; }

    void StartChooser(const ShareIntent& intent, const std::string& chooserTitle,
                      OpenedCallback callback) override;

private:
    std::vector<Shared> intents_;
    std::vector<bool> outcomes_;
    FakeScheduler scheduler_;
};

}  // namespace vemo::clients::fakes
