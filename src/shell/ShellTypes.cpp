#include "shell/ShellTypes.h"

#include "shell/ApplicationManager.h"
#include "shell/MenuManager.h"
#include "shell/PlaceholderStep.h"
#include "shell/SceneLoader.h"
#include "shell/SplashScreen.h"

namespace kz {

void registerShellTypes() {
    registry().add<MenuManager>("MenuManager");
    registry().add<ApplicationManager>("ApplicationManager");
    registry().add<SplashScreen>("SplashScreen");
    registry().add<SceneLoader>("SceneLoader");
    registry().add<PlaceholderStep>("PlaceholderStep");
}

}  // namespace kz
