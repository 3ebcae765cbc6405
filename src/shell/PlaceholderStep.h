#pragma once
// Stands in for a scene whose own behaviour is not built yet (the asset stage, the intro
// scenes): after `delay` seconds it loads `loadScene`, or calls `operation` on a component
// of its own object (e.g. SceneLoader.SkipRocketLaunch), so the scene flow can be played end
// to end meanwhile.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

class PlaceholderStep : public Component {
public:
    float delay = 1;
    std::string loadScene;
    std::string operation;
    std::string note;  // what the finished scene will do, logged once

    void beforeFirstFrame() override;
    void Step();

    static void reflect(TypeBuilder<PlaceholderStep>& t);
};

}  // namespace kz
