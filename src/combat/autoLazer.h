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

    // A button that is hidden or disabled while held gets no release any more (the pause, the
    // end windows and the briefing hide the HUD): it lets go itself, so the gun does not fire
    // on its own once the HUD comes back.
    void onDisable() override;

    static void reflect(TypeBuilder<autoLazer>& t);

private:
    bool holding_ = false;
};

}  // namespace kz
