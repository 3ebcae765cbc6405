/*
 * Adds AdsManager to the type registry under its own name.
 */
#include "services/ServicesTypes.h"

#include "services/AdsManager.h"

namespace kz {

void registerServicesTypes() { registry().add<AdsManager>("AdsManager"); }

}  // namespace kz
