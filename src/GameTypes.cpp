#include "GameTypes.h"

#include "localization/LocalizationTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Reflection.h"
#include "platform/packages/PackagesTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "shell/ShellTypes.h"
#include "visuals/VisualsTypes.h"

namespace kz {

void registerGameTypes() {
    registerAnimTypes();
    registerPhysicsTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerUiTypes();
    registerPackageTypes();
    registerLocalizationTypes();
    registerShellTypes();
    registerVisualsTypes();
}

}  // namespace kz
