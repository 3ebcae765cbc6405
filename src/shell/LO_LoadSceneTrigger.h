#pragma once
// A trigger volume that starts a scene through the loading screen when something enters it
// (or leaves it, with onTriggerExit), optionally only for objects with a given tag, with the
// loading-screen template it names.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

class LO_LoadSceneTrigger : public Component {
public:
    // Registered as "onTriggerExit": act on exit instead of entry (the C++ name differs only
    // because the engine's exit callback already has that name).
    bool onTriggerExitMode = false;
    bool onlyLoadWithTag = false;
    std::string objectTag;
    std::string sceneName;
    std::string templateName;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    static void reflect(TypeBuilder<LO_LoadSceneTrigger>& t);

private:
    void load(Collider& other);
};

}  // namespace kz
