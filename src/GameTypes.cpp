#include "GameTypes.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflection.h"
#include "localization/LocalizationTypes.h"
#include "platform/ui/UiTypes.h"
#include "shell/ShellTypes.h"

namespace kz {

void registerGameTypes() {
    registry().add<Animator>("Animator");
    registerUiTypes();
    registerLocalizationTypes();
    registerShellTypes();
}

}  // namespace kz
