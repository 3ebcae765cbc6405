/*
 * Polls one object's state each frame and gives two others opposite visibility from it.
 */
#include "missions/ShowWhileActive.h"

#include "platform/core/GameObject.h"

namespace kz {

namespace {
void show(const Ref<GameObject>& go, bool shown) {
    // Acts just on a change, so setActive is not called again every frame.
    if (GameObject* g = go.get(); g && g->activeSelf() != shown) g->setActive(shown);
}
}  // namespace

void ShowWhileActive::eachFrame() {
    // An empty `watched` counts as inactive, so `whileInactive` shows.
    const bool up = watched && watched->activeInHierarchy();
    show(whileActive, up);
    show(whileInactive, !up);
}

void ShowWhileActive::reflect(TypeBuilder<ShowWhileActive>& t) {
    t.field("watched", &ShowWhileActive::watched)
        .field("whileActive", &ShowWhileActive::whileActive)
        .field("whileInactive", &ShowWhileActive::whileInactive);
}

KZ_REGISTER_COMPONENT(ShowWhileActive);

}  // namespace kz
