/*
 * Adds model copies as children of a turntable object and removes them again; the child list is
 * the only record of what stands on it.
 */
#include "shell/Turntable.h"

#include "platform/core/World.h"

#include <vector>

namespace kz {

GameObject& placeOnTurntable(GameObject& turntable, const GameObject& model, float scale) {
    GameObject& copy = turntable.world().instantiate(model, turntable.transform().position(),
                                                     model.transform().rotation(), &turntable.transform());
    // Replaces the local scale the copy came with, so the template's own scale has no effect.
    copy.transform().setLocalScale({scale, scale, scale});
    return copy;
}

void clearTurntable(GameObject& turntable) {
    // Collected first, so the walk over the child list is finished before the first destroy call.
    std::vector<GameObject*> children;
    for (Transform* child : turntable.transform().children()) children.push_back(&child->gameObject());
    for (GameObject* child : children) turntable.world().destroy(*child);
}

void removeFirstChild(GameObject& turntable) {
    for (Transform* child : turntable.transform().children())
        if (!child->gameObject().destroying()) {
            turntable.world().destroy(child->gameObject());
            return;
        }
}

}  // namespace kz
