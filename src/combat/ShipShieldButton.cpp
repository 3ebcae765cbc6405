#include "combat/ShipShieldButton.h"

#include "combat/ShieldReward.h"
#include "combat/TechRefusal.h"
#include "platform/core/Engine.h"
#include "platform/ui/AbilityButton.h"

namespace kz {

void ShipShieldButton::beforeFirstFrame() {
    // The offer may sit under a HUD still switched off: look among inactive objects too, once.
    if (!shieldReward.get()) shieldReward = Ref(world().findObjectOfType<ShieldReward>(true));
}

ShieldReward* ShipShieldButton::reward() { return shieldReward.get(); }

void ShipShieldButton::eachFrame() {
    AbilityButton* button = gameObject().getComponent<AbilityButton>();
    if (!button) return;
    ShieldReward* r = reward();
    if (r && r->shieldsGiven() > shieldsSeen_) {
        // A new shield: the gauge counts down to the next one.
        shieldsSeen_ = r->shieldsGiven();
        button->startCooldown(r->ShipShieldLoop);
        return;
    }
    if (shieldsSeen_ > 0) return;  // the reward runs for the rest of the scene
    if (r && r->offerOpen()) {
        if (button->state() != AbilityState::Ready) button->setReady();
    } else if (button->state() != AbilityState::Disabled) {
        button->setDisabled();
    }
}

void ShipShieldButton::Use() {
    if (ShieldReward* r = reward(); r && r->offerOpen()) r->ShowRewardedVideo();
    else Refuse();
}

void ShipShieldButton::Refuse() { refuseTech(gameObject()); }

void ShipShieldButton::reflect(TypeBuilder<ShipShieldButton>& t) {
    t.field("shieldReward", &ShipShieldButton::shieldReward)
        .op("Use", &ShipShieldButton::Use)
        .op("Refuse", &ShipShieldButton::Refuse);
}

KZ_REGISTER_COMPONENT(ShipShieldButton);

}  // namespace kz
