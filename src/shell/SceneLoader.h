#pragma once
// Button targets that load scenes. Every load replaces the current scene and sets the time
// scale back to 1, so a paused mission left at time scale 0 does not freeze the next scene.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string_view>

namespace kz {

class SceneLoader : public Component {
public:
    void Mission1();
    void Mission2();
    void Mission3();
    void Mission4();
    void MainSc();
    void RestartMission();
    void RocketLaunch();
    void SkipRocketLaunch();
    void ResumeMission();

    static void reflect(TypeBuilder<SceneLoader>& t);

private:
    static void load(std::string_view scene);
};

}  // namespace kz
