/*
 * Keeps two replaceable handlers, for showing and relabelling the banner, and runs them on
 * request. Each install hands back the handler it replaced.
 */
#include "screens/BannerAd.h"

#include <utility>

namespace vemo::BannerAd {
namespace {

Handler& Current() {
    static Handler handler;
    return handler;
}

Handler& CurrentRelabel() {
    static Handler handler;
    return handler;
}

// Calling an empty std::function throws, so a missing handler is reported as false instead.
bool Run(const Handler& handler) {
    if (!handler) {
        return false;
    }
    handler();
    return true;
}

}  // namespace

Handler InstallShow(Handler show) {
    return std::exchange(Current(), std::move(show));
}

bool Show() {
    return Run(Current());
}

Handler InstallRelabel(Handler relabel) {
    return std::exchange(CurrentRelabel(), std::move(relabel));
}

bool Relabel() {
    return Run(CurrentRelabel());
}

}  // namespace vemo::BannerAd
