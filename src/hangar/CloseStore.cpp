/*
 * Puts the showroom back to its empty state. The four references are checked one by one, so a
 * scene that leaves one unset still has the others cleared.
 */
#include "hangar/CloseStore.h"

#include "shell/Turntable.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace kz {

void CloseStore::del_child() {
    if (Text* label = price_tv.get()) label->setText("");
    if (GameObject* button = sks.get()) button->setActive(false);
    if (GameObject* skills = Skills_RL.get()) skills->setActive(false);
    // The turntable itself stays, ready for the next item; just its child is removed.
    if (GameObject* turntable = store_rotate.get()) removeFirstChild(*turntable);
}

void CloseStore::reflect(TypeBuilder<CloseStore>& t) {
    t.field("store_rotate", &CloseStore::store_rotate)
        .field("sks", &CloseStore::sks)
        .field("price_tv", &CloseStore::price_tv)
        .field("Skills_RL", &CloseStore::Skills_RL)
        .op("del_child", &CloseStore::del_child);
}

KZ_REGISTER_COMPONENT(CloseStore);

}  // namespace kz
