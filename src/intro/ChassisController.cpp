#include "intro/ChassisController.h"

#include "platform/anim/Animator.h"

namespace kz {

void ChassisController::beforeFirstFrame() { anim = Ref(getComponent<Animator>()); }

void ChassisController::FuncChassis() {
    // An event in the very frame the object appears may come before its first frame.
    if (!anim) anim = Ref(getComponent<Animator>());
    if (Animator* a = anim.get()) a->setTrigger("Chassis");
}

void ChassisController::reflect(TypeBuilder<ChassisController>& t) {
    t.state("anim", &ChassisController::anim).op("FuncChassis", &ChassisController::FuncChassis);
}

KZ_REGISTER_COMPONENT(ChassisController);

}  // namespace kz
