#pragma once
// Ticks the local advertising service once a frame (its placements load in unscaled time). It
// sits on the service's own object, "AdService", kept across scene loads.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class LocalAdService;

class LocalAdClock : public Component {
public:
    LocalAdService* service = nullptr;

    void eachFrame() override;

    static void reflect(TypeBuilder<LocalAdClock>&) {}
};

}  // namespace kz
