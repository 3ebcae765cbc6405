#pragma once
// A free-look viewer: while the right mouse button is held the mouse turns the camera (the
// vertical look limited to just short of straight up and down); holding U lifts it to a
// lookout point high above its parent.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class LookCamera : public Component {
public:
    float mouseSensitivityX = 5;
    float mouseSensitivityY = 5;

private:
    float rotY = 0;  // accumulated vertical look angle, degrees

public:
    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<LookCamera>& t);
};

}  // namespace kz
