/*
 * Logs each intent at once, then reports through the scheduler whether a chooser opened: the
 * scripted result, overruled when the intent has a problem.
 */
#include "platform/clients/fakes/FakeShareSheet.h"

#include <utility>

namespace vemo::clients::fakes {

void FakeShareSheet::StartChooser(const ShareIntent& intent, const std::string& chooserTitle,
                                  OpenedCallback callback) {
    intents_.push_back({intent, chooserTitle, CallTime::Now()});
    // Taken even for a refused intent, so queued results line up with calls, not with accepted
    // intents.
    const auto scripted = opens.Take();
    const bool sound = !intent.Problem().has_value();
    scheduler_.Schedule(scripted.when,
                        [this, opened = scripted.result && sound, callback = std::move(callback)] {
                            outcomes_.push_back(opened);
                            if (callback) {
                                callback(opened);
                            }
                        });
}

}  // namespace vemo::clients::fakes
