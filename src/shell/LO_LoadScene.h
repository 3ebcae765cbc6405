#pragma once
// Starts a scene through the loading screen and its progress gate (the mission selector's start
// button calls ChangeToScene with the mission's scene name).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

class LO_LoadScene : public Component {
public:
    void ChangeToScene(std::string sceneName);

    static void reflect(TypeBuilder<LO_LoadScene>& t);
};

}  // namespace kz
