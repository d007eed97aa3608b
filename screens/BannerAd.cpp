#include "screens/BannerAd.h"

#include <utility>

namespace vemo::BannerAd {
namespace {

Handler& Current() {
    static Handler handler;
    return handler;
}

}  // namespace

Handler InstallShow(Handler show) {
    return std::exchange(Current(), std::move(show));
}

bool Show() {
    const Handler& handler = Current();
    if (!handler) {
        return false;
    }
    handler();
    return true;
}

}  // namespace vemo::BannerAd
