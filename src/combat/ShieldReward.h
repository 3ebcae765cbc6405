#pragma once
// The rewarded shield. Once per scene, when the advertising manager reports a rewarded video
// ready, the offer panel (kept switched off and off screen until then) comes on screen; its
// button hides it and plays the video. Only a
// video watched to the end (the manager's `rewarded` flag) grants the reward: a ship shield on
// the ship's "ShipShieldPoint" at once and again every `ShipShieldLoop` seconds for the rest of
// the scene. A skipped video grants nothing; without a manager the offer never shows.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class AdsManager;

class ShieldReward : public Component {
public:
    Ref<GameObject> ShieldRewardPanel;
    Ref<GameObject> ShipShield;  // the shield template
    float ShipShieldLoop = 15;

    void ShowRewardedVideo();
    void gemiKalkanBaslat();
    bool offerShown() const { return rewardedLoadedOnce_; }
    // The offer is on screen waiting for the player (shown and not yet taken).
    bool offerOpen() const;
    // Ship shields made so far (0 until a video was watched to the end).
    int shieldsGiven() const { return shieldsGiven_; }

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<ShieldReward>& t);

private:
    Ref<AdsManager> adsManager_;
    Ref<GameObject> shipShieldPoint_;
    bool rewardedLoadedOnce_ = false;
    Vec3 position_{0};
    int shieldsGiven_ = 0;
};

}  // namespace kz
