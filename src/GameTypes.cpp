#include "GameTypes.h"

#include "localization/LocalizationTypes.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "shell/ShellTypes.h"

namespace kz {

void registerGameTypes() {
    registry().add<Animator>("Animator");
    registerPhysicsTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerUiTypes();
    registerLocalizationTypes();
    registerShellTypes();
}

}  // namespace kz
