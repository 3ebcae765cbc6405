/*
 * Both beam messages and the start-up call go through show, which switches the glow only when its
 * state differs, so a message repeated every frame changes nothing.
 */
#include "combat/ShowWhileBeaming.h"

#include "platform/core/GameObject.h"

namespace kz {

void ShowWhileBeaming::show(bool on) {
    if (GameObject* g = glow.get(); g && g->activeSelf() != on) g->setActive(on);
}

void ShowWhileBeaming::reflect(TypeBuilder<ShowWhileBeaming>& t) {
    t.field("glow", &ShowWhileBeaming::glow)
        .op("OnZolvexBeaming", &ShowWhileBeaming::OnZolvexBeaming)
        .op("OnZolvexStopBeaming", &ShowWhileBeaming::OnZolvexStopBeaming);
}

KZ_REGISTER_COMPONENT(ShowWhileBeaming);

}  // namespace kz
