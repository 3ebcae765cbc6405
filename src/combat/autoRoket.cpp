/*
 * Press and release drive a class-wide flag on Weapon. Independently of that, a per-frame pass
 * looks up the player's launcher afresh and mirrors its ammunition onto the ability button,
 * comparing with the previous state so that the button is told about changes only.
 */
#include "combat/autoRoket.h"

#include "combat/Weapon.h"
#include "platform/core/Engine.h"
#include "platform/ui/AbilityButton.h"

namespace kz {

void autoRoket::down() {
    Weapon::preshold = true;
    holding_ = true;
}

void autoRoket::up() {
    Weapon::preshold = false;
    holding_ = false;
}

void autoRoket::onDisable() {
    if (holding_) up();
}

Weapon* autoRoket::launcher() const {
    Weapon* found = nullptr;
    world().forEachObjectOfType<Weapon>([&](Weapon* w) {
        if (w->playerWeapon && w->type == WeaponType::Projectile && w->isActiveAndEnabled()) {
            found = w;
            return true;
        }
        return false;
    });
    return found;
}

void autoRoket::eachFrame() {
    AbilityButton* button = gameObject().getComponentInChildren<AbilityButton>();
    if (!button) return;
    Weapon* w = launcher();
    if (!w) {
        if (button->state() != AbilityState::Disabled) button->setDisabled();
        return;
    }
    // Compared first, so the text is assigned once to each launcher that turns up, not every
    // frame.
    if (GameObject* text = ammoText.get(); text && w->textFuze.get() != text) w->textFuze = ammoText;
    const bool reloading = w->currentAmmo() <= 0;
    // Only the frame in which the ammunition runs out starts the cooldown; without the remembered
    // flag it would be started again on each frame of the reload.
    if (reloading && !wasReloading_) button->startCooldown(5);  // the launcher's cooldown image runs 5 s
    if (!reloading && button->state() != AbilityState::Ready) button->setReady();
    wasReloading_ = reloading;
}

void autoRoket::reflect(TypeBuilder<autoRoket>& t) { t.field("ammoText", &autoRoket::ammoText).op("down", &autoRoket::down).op("up", &autoRoket::up); }

KZ_REGISTER_COMPONENT(autoRoket);

}  // namespace kz
