/*
 * Keeps the sync and chooser handlers, and one listener waiting for a sync's result. Sync only
 * starts the work; the result comes back separately through Outcome.
 */
#include "screens/CloudSave.h"

#include <utility>

#include "platform/engine/Log.h"

namespace vemo::CloudSave {
namespace {

Handler& Current() {
    static Handler handler;
    return handler;
}

Handler& Chooser() {
    static Handler handler;
    return handler;
}

Teller& Waiting() {
    static Teller teller;
    return teller;
}

}  // namespace

// There is room for one listener: a second call before the outcome replaces the first, which then
// hears nothing.
void AwaitOutcome(Teller tell) {
    Waiting() = std::move(tell);
}

void Outcome(const char* term) {
    // Taken out before it is called, so it hears one outcome, and a listener it registers
    // meanwhile is kept.
    const Teller tell = std::exchange(Waiting(), nullptr);
    if (tell) {
        tell(term);
    }
}

Handler InstallSync(Handler sync) {
    return std::exchange(Current(), std::move(sync));
}

bool Sync() {
    const Handler& handler = Current();
    if (!handler) {
        engine::Log(
            "cloud save: no cloud service to synchronise with; progress stays in the local store");
        return false;
    }
    handler();
    return true;
}

Handler InstallChooser(Handler chooser) {
    return std::exchange(Chooser(), std::move(chooser));
}

bool OpenChooser() {
    const Handler& handler = Chooser();
    if (!handler) {
        engine::Log("cloud save: no cloud service, so no saved games to choose from");
        return false;
    }
    handler();
    return true;
}

}  // namespace vemo::CloudSave
