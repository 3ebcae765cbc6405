/*
 * Fills the type registry by handing control to one registration function after another, from
 * animation and physics through services and the shell to missions, visuals and the intro. The
 * functions take no arguments; registerAssetDeliveryTypes, for one, adds its components by name to
 * what registry() returns. The call belongs before the loading of any scene that names these
 * types.
 */
#include "GameTypes.h"

#include "assetdelivery/AssetDeliveryTypes.h"
#include "combat/CombatTypes.h"
#include "combat/EnemyTypes.h"
#include "combat/GunTypes.h"
#include "combat/HazardTypes.h"
#include "flight/FlightTypes.h"
#include "intro/IntroTypes.h"
#include "localization/LocalizationTypes.h"
#include "missions/Mission1Types.h"
#include "missions/Mission2Types.h"
#include "missions/MissionTypes.h"
#include "platform/ads/AdsTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/assetpacks/CellularDataDialog.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Reflection.h"
#include "platform/packages/PackagesTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "services/ServicesTypes.h"
#include "shell/ShellMissionTypes.h"
#include "shell/ShellTypes.h"
#include "visuals/VisualsTypes.h"

namespace kz {

// A new module joins by including its header above and adding its call here; including the header
// alone runs nothing.
void registerGameTypes() {
    registerAnimTypes();
    registerPhysicsTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerUiTypes();
    registerPackageTypes();
    registerAdsTypes();
    registerServicesTypes();
    registerAssetPackTypes();
    registerLocalizationTypes();
    registerShellTypes();
    registerAssetDeliveryTypes();
    registerShellMissionTypes();
    registerFlightTypes();
    registerCombatTypes();
    registerEnemyTypes();
    registerGunTypes();
    registerHazardTypes();
    registerMissionTypes();
    registerMission1Types();
    registerMission2Types();
    registerVisualsTypes();
    registerIntroTypes();
}

}  // namespace kz
