#pragma once
// The hold-to-fire button of the laser: pressing it sets PlayerShooting.preshold, releasing it
// clears it; while it is set the gun tries a shot every frame.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class autoLazer : public Component {
public:
    void down();
    void up();

    static void reflect(TypeBuilder<autoLazer>& t);
};

}  // namespace kz
