/*
 * Makes the animation library's two component types known to the registry under fixed names.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"

namespace kz {

void registerAnimTypes() {
    registry().add<Animator>("Animator");
    registry().add<Animation>("Animation");
}

}  // namespace kz
