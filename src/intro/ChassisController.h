#pragma once
// A vehicle's chassis animation: FuncChassis() sets the "Chassis" trigger of the animation
// controller on this object. Nothing in code calls it; animation events and controls do.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Animator;

class ChassisController : public Component {
private:
    Ref<Animator> anim;  // taken before the first frame

public:
    void beforeFirstFrame() override;
    void FuncChassis();

    static void reflect(TypeBuilder<ChassisController>& t);
};

}  // namespace kz
