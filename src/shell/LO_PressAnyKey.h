#pragma once
// The loading screen's "press any key" prompt: once it is shown, any key, button or tap plays
// its "PAK Fade-out" and removes the configured object (the loading screen itself).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class Animator;
class GameObject;

class LO_PressAnyKey : public Component {
public:
    Ref<GameObject> scriptObject;
    Ref<Animator> animatorComponent;

    void eachFrame() override;

    static void reflect(TypeBuilder<LO_PressAnyKey>& t);
};

}  // namespace kz
