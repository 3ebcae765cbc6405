/*
 * Adds four component types to the registry, each under a text name that repeats its class name.
 */
#include "shell/ShellMissionTypes.h"

#include "shell/GameOverManager.h"
#include "shell/PauseManager.h"
#include "shell/SceneEvents.h"
#include "shell/ScoreManager.h"

namespace kz {

void registerShellMissionTypes() {
    registry().add<PauseManager>("PauseManager");
    registry().add<GameOverManager>("GameOverManager");
    registry().add<ScoreManager>("ScoreManager");
    registry().add<SceneEvents>("SceneEvents");
}

}  // namespace kz
