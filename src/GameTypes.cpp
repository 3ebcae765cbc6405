#include "GameTypes.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflection.h"
#include "shell/ShellTypes.h"

namespace kz {

void registerGameTypes() {
    registry().add<Animator>("Animator");
    registerShellTypes();
}

}  // namespace kz
