#pragma once
// On the hangar's tab buttons: switching tabs takes the shown model off the turntable
// ("Rotater").
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class MarketTabChange : public Component {
public:
    void DestroyObjects();

    static void reflect(TypeBuilder<MarketTabChange>& t);
};

}  // namespace kz
