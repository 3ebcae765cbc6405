/*
 * Sets the visibility of a lock object once, from a stored setting.
 */
#include "shell/BolumKilit.h"

#include "platform/core/GameObject.h"
#include "platform/store/StoreSystem.h"

namespace kz {

void BolumKilit::beforeFirstFrame() {
    // A key never written reads as 0, so the lock shows by default; only exactly 1 hides it.
    if (GameObject* lock = locked.get()) lock->setActive(store().getInt(PrefString, 0) != 1);
}

void BolumKilit::reflect(TypeBuilder<BolumKilit>& t) {
    t.field("locked", &BolumKilit::locked).field("PrefString", &BolumKilit::PrefString);
}

KZ_REGISTER_COMPONENT(BolumKilit);

}  // namespace kz
