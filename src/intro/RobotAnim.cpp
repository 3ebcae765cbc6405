/*
 * Passes the state of the jump button on to the animation controller.
 */
#include "intro/RobotAnim.h"

#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

namespace kz {

void RobotAnim::beforeFirstFrame() {
    rb = Ref(getComponent<Rigidbody>());
    anim = Ref(getComponent<Animator>());
}

void RobotAnim::eachFrame() {
    Animator* a = anim.get();
    if (!a) return;
    // Clearing the trigger on release keeps an unused one from starting a hop later.
    if (Input::getButton("Jump")) a->setTrigger("Jump");
    else a->resetTrigger("Jump");
}

void RobotAnim::reflect(TypeBuilder<RobotAnim>& t) { t.state("rb", &RobotAnim::rb).state("anim", &RobotAnim::anim); }

KZ_REGISTER_COMPONENT(RobotAnim);

}  // namespace kz
