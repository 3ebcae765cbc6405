#pragma once
// The HUD's ship-shield technology button: the rewarded ship shield's state on an ability
// button beside it.
//   Disabled:    no offer (no video ready yet, the offer already taken, or no rewarded shield in
//                this mission); a press plays the refusal and shows "not_ready".
//   Ready:       the offer is on screen; a press does what its Watch button does (hides the offer
//                and plays the video).
//   CoolingDown: the reward is running; the gauge runs down each cycle to the next shield.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class ShieldReward;

class ShipShieldButton : public Component {
public:
    Ref<ShieldReward> shieldReward;  // looked up in the scene when left unset

    void Use();
    void Refuse();

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<ShipShieldButton>& t);

private:
    ShieldReward* reward();
    int shieldsSeen_ = 0;
};

}  // namespace kz
