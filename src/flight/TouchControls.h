#pragma once
// Shows the touch-only controls of a HUD (the on-screen joystick) while a finger is the device
// in use, and hides them while the player uses the mouse and keyboard or the pad, switching
// live as the player changes device. A steering source pinned in the settings decides instead:
// the joystick pinned shows them always, the pointer or the pad never.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kz {

class TouchControls : public Component {
public:
    std::vector<Ref<GameObject>> controls;

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<TouchControls>& t);

private:
    int pinned_ = 0;  // the settings' steering source (0: follow the device)
};

}  // namespace kz
