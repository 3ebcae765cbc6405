/*
 * Adds the hangar's seven component classes to the shared registry, each under a string equal to
 * its class name. Each of them also has a KZ_REGISTER_COMPONENT line in its own source file.
 */
#include "hangar/HangarTypes.h"

#include "hangar/CloseStore.h"
#include "hangar/MarketItem.h"
#include "hangar/MarketNavigator.h"
#include "hangar/MarketTabChange.h"
#include "hangar/MarketTechnologies.h"
#include "hangar/ShowRoom.h"
#include "hangar/StoreRotate.h"

namespace kz {

void registerHangarTypes() {
    registry().add<ShowRoom>("ShowRoom");
    registry().add<MarketItem>("MarketItem");
    registry().add<StoreRotate>("StoreRotate");
    registry().add<CloseStore>("CloseStore");
    registry().add<MarketTechnologies>("MarketTechnologies");
    registry().add<MarketNavigator>("MarketNavigator");
    registry().add<MarketTabChange>("MarketTabChange");
}

}  // namespace kz
