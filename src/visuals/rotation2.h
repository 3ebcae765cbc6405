#pragma once
// Steady stepping rotation: adds (xRotation, yRotation, zRotation) degrees to the object's local
// Euler angles every 0.0167 s of game time, from before the first frame or clickOn() until
// clickOff() or the component is disabled (re-enabling does not restart it; clickOn() does).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class rotation2 : public Component {
public:
    float xRotation = 0, yRotation = 0, zRotation = 0;

    void beforeFirstFrame() override { clickOn(); }
    void onDisable() override { cancelInvoke(); }

    void clickOn();
    void clickOff() { cancelInvoke(); }
    void rotate();

    static void reflect(TypeBuilder<rotation2>& t);
};

}  // namespace kz
