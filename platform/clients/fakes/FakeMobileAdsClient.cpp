/*
 * Hands out banner views, each sharing a record with the client's own list and all given the same
 * load script.
 */
#include "platform/clients/fakes/FakeMobileAdsClient.h"

namespace vemo::clients::fakes {

std::unique_ptr<BannerView> FakeMobileAdsClient::CreateBannerView(const std::string& adUnitId,
                                                                  AdSize size,
                                                                  AdPosition position) {
    auto record = std::make_shared<FakeBannerRecord>();
    record->adUnitId = adUnitId;
    record->size = size;
    record->position = position;
    // Copied into the list first, because the next line moves the pointer away.
    banners_.push_back(record);
    return std::make_unique<FakeBannerView>(std::move(record), bannerLoads_);
}

}  // namespace vemo::clients::fakes
