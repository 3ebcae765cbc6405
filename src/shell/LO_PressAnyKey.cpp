/*
 * Polls for a press each frame and answers it by starting the prompt's fade-out and destroying the
 * configured object; either reference may be left empty, and its half is skipped.
 */
#include "shell/LO_PressAnyKey.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace kz {

void LO_PressAnyKey::eachFrame() {
    if (!Input::anyKeyDown()) return;
    if (Animator* a = animatorComponent.get()) a->play("PAK Fade-out");
    if (GameObject* target = scriptObject.get()) world().destroy(*target);
}

void LO_PressAnyKey::reflect(TypeBuilder<LO_PressAnyKey>& t) {
    t.field("scriptObject", &LO_PressAnyKey::scriptObject).field("animatorComponent", &LO_PressAnyKey::animatorComponent);
}

KZ_REGISTER_COMPONENT(LO_PressAnyKey);

}  // namespace kz
