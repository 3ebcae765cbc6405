/*
 * Polls the advertising manager's two flags each frame and clears each one as it is acted on, so
 * one report causes one response. The ready flag brings the offer panel to local zero, once; the
 * rewarded flag starts a chain in which each shield call books the next by name. ShowRewardedVideo
 * sits between the two: it parks the panel again and passes the request to the manager.
 */
#include "combat/ShieldReward.h"

#include "platform/core/Engine.h"
#include "services/AdsManager.h"

namespace kz {

void ShieldReward::beforeFirstFrame() {
    // Taken before eachFrame can move the panel, because ShowRewardedVideo later puts it back at
    // this place.
    if (GameObject* panel = ShieldRewardPanel.get()) position_ = panel->transform().localPosition();
}

void ShieldReward::eachFrame() {
    // Both lookups repeat each frame until they find something, so a manager or point that appears
    // late is still picked up.
    if (!adsManager_.get()) adsManager_ = Ref(world().findObjectOfType<AdsManager>());
    if (!shipShieldPoint_.get()) shipShieldPoint_ = Ref(world().find("ShipShieldPoint"));
    AdsManager* ads = adsManager_.get();
    if (!ads) return;
    if (ads->rewardedReady && !rewardedLoadedOnce_) {
        ads->rewardedReady = false;
        rewardedLoadedOnce_ = true;
        if (GameObject* panel = ShieldRewardPanel.get()) {
            panel->transform().setLocalPosition({0, 0, 0});
            panel->setActive(true);
        }
    }
    if (ads->rewarded) {
        ads->rewarded = false;
        gemiKalkanBaslat();
    }
}

void ShieldReward::gemiKalkanBaslat() {
    GameObject* tmpl = ShipShield.get();
    GameObject* point = shipShieldPoint_.get();
    if (!point) point = world().find("ShipShieldPoint");
    if (tmpl && point) {
        world().instantiate(*tmpl, point->transform().position(), point->transform().rotation(), &point->transform());
        ++shieldsGiven_;
    }
    // Booked even when the template or the point is missing: that round makes no shield, but the
    // next one tries again. With the default of 15, calls fall at 0, 15, 30 seconds and so on.
    invoke("gemiKalkanBaslat", ShipShieldLoop);
}

bool ShieldReward::offerOpen() const {
    const GameObject* panel = ShieldRewardPanel.get();
    // The first flag alone is not enough, since it stays set after the offer is taken; the panel's
    // own switch tells the two apart.
    return rewardedLoadedOnce_ && panel && panel->activeSelf();
}

void ShieldReward::ShowRewardedVideo() {
    if (GameObject* panel = ShieldRewardPanel.get()) {
        panel->transform().setLocalPosition(position_);
        // Parked off screen it is also switched off: nothing there to lay out or to tap.
        panel->setActive(false);
    }
    if (AdsManager* ads = adsManager_.get()) ads->ShowRewardedVideo();
}

void ShieldReward::reflect(TypeBuilder<ShieldReward>& t) {
    t.field("ShieldRewardPanel", &ShieldReward::ShieldRewardPanel)
        .field("ShipShield", &ShieldReward::ShipShield)
        .state("ShipShieldPoint", &ShieldReward::shipShieldPoint_)
        .field("ShipShieldLoop", &ShieldReward::ShipShieldLoop)
        .state("rewardedLoadedOnce", &ShieldReward::rewardedLoadedOnce_)
        .state("position", &ShieldReward::position_)
        .op("ShowRewardedVideo", &ShieldReward::ShowRewardedVideo)
        .op("gemiKalkanBaslat", &ShieldReward::gemiKalkanBaslat);
}

KZ_REGISTER_COMPONENT(ShieldReward);

}  // namespace kz
