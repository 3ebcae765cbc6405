/*
 * Offers scene changes as operations without arguments, which scene controls can call by name.
 * They all go through load(), except ResumeMission, which stays in the scene and reaches the pause
 * manager through the type registry.
 */
#include "shell/SceneLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Messages.h"
#include "platform/core/Time.h"
#include "platform/store/StoreSystem.h"

#include <string>

namespace kz {

void SceneLoader::load(std::string_view scene) {
    scenes().loadScene(scene);
    // Pausing a mission sets the time scale to 0; without this line, a scene loaded from the pause
    // window would start with game time stopped.
    Time::setTimeScale(1);
}

void SceneLoader::Mission1() { load("Mission1"); }
void SceneLoader::Mission2() { load("Mission2"); }
void SceneLoader::Mission3() { load("Mission3"); }
void SceneLoader::Mission4() { load("Mission4"); }
void SceneLoader::MainSc() { load("MainMenu"); }
void SceneLoader::RestartMission() {
    const std::string active = scenes().activeSceneName();  // copy: the load replaces the scene
    load(active);
}
void SceneLoader::RocketLaunch() { load("RocketLaunch"); }

void SceneLoader::SkipRocketLaunch() {
    // Stored before the load is requested, so the flag is already set when "Splash" starts.
    store().setInt("RocketLaunched", 1);
    load("Splash");
}

void SceneLoader::ResumeMission() {
    // The pause manager is looked up by its registered name, so scenes without one (and builds
    // without the pause feature) simply do nothing.
    const TypeInfo* pause = registry().find("PauseManager");
    Component* manager = pause ? world().findObjectOfType(*pause) : nullptr;
    if (!manager) return;
    std::string error;
    // The call goes by name, so renaming ResumeGame in the pause manager's reflect would still
    // compile, but would end here as a logged error.
    if (!callOperation(*manager, "ResumeGame", {}, error)) log::error("ResumeMission: {}", error);
}

void SceneLoader::reflect(TypeBuilder<SceneLoader>& t) {
    t.op("Mission1", &SceneLoader::Mission1)
        .op("Mission2", &SceneLoader::Mission2)
        .op("Mission3", &SceneLoader::Mission3)
        .op("Mission4", &SceneLoader::Mission4)
        .op("MainSc", &SceneLoader::MainSc)
        .op("RestartMission", &SceneLoader::RestartMission)
        .op("RocketLaunch", &SceneLoader::RocketLaunch)
        .op("SkipRocketLaunch", &SceneLoader::SkipRocketLaunch)
        .op("ResumeMission", &SceneLoader::ResumeMission);
}

KZ_REGISTER_COMPONENT(SceneLoader);

}  // namespace kz
