/*
 * Adds the advertising components to the type registry under their class names.
 */
#include "platform/ads/AdsTypes.h"

#include "platform/ads/AdPlayer.h"
#include "platform/ads/LocalAdClock.h"

namespace kz {

void registerAdsTypes() {
    registry().add<AdPlayer>("AdPlayer");
    registry().add<LocalAdClock>("LocalAdClock");
}

}  // namespace kz
