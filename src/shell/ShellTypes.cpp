/*
 * Pairs seventeen component classes with text names in the registry, in one function. Each entry
 * names its class twice, once as the template argument and once as a string. The compiler checks
 * the first against the headers included above, while nothing here checks the string.
 */
#include "shell/ShellTypes.h"

#include "shell/ApplicationManager.h"
#include "shell/BolumKilit.h"
#include "shell/ControlsSettings.h"
#include "shell/LO_LaunchURL.h"
#include "shell/LO_LoadScene.h"
#include "shell/LO_LoadSceneTrigger.h"
#include "shell/LO_LoadingScreen.h"
#include "shell/LO_PressAnyKey.h"
#include "shell/LO_RadialSlider.h"
#include "shell/LO_SelectStyle.h"
#include "shell/MenuManager.h"
#include "shell/MissionSelector.h"
#include "shell/PanelManager.h"
#include "shell/PlaceholderStep.h"
#include "shell/SceneLoader.h"
#include "shell/Settings.h"
#include "shell/SplashScreen.h"

namespace kz {

// Renaming a class does not change the text it is registered under until the string is edited too.
// A new entry needs its header included above as well as its own line here.
void registerShellTypes() {
    registry().add<MenuManager>("MenuManager");
    registry().add<ApplicationManager>("ApplicationManager");
    registry().add<SplashScreen>("SplashScreen");
    registry().add<SceneLoader>("SceneLoader");
    registry().add<PlaceholderStep>("PlaceholderStep");
    registry().add<LO_LoadingScreen>("LO_LoadingScreen");
    registry().add<LO_SelectStyle>("LO_SelectStyle");
    registry().add<LO_LoadScene>("LO_LoadScene");
    registry().add<LO_PressAnyKey>("LO_PressAnyKey");
    registry().add<LO_RadialSlider>("LO_RadialSlider");
    registry().add<LO_LoadSceneTrigger>("LO_LoadSceneTrigger");
    registry().add<LO_LaunchURL>("LO_LaunchURL");
    registry().add<MissionSelector>("MissionSelector");
    registry().add<PanelManager>("PanelManager");
    registry().add<BolumKilit>("BolumKilit");
    registry().add<Settings>("Settings");
    registry().add<ControlsSettings>("ControlsSettings");
}

}  // namespace kz
