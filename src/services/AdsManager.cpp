#include "services/AdsManager.h"

#include "platform/ads/AdSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace kz {

void AdsManager::onCreate() {
    for (AdsManager* other : world().findObjectsOfType<AdsManager>(true))
        if (other != this && other->alive() && !other->duplicate_) {
            // The run has its manager (kept from an earlier scene): this one goes.
            duplicate_ = true;
            world().destroy(gameObject());
            return;
        }
    gameId_ = adSettings().gameId;
    testMode_ = adSettings().testMode;
}

void AdsManager::beforeFirstFrame() {
    if (duplicate_) return;
    world().dontDestroyOnLoad(gameObject());
    adService().addListener(this);
    listening_ = true;
    adService().initialize(gameId_, testMode_);
    // A service that was already running (set up before this manager, or by a manager gone with
    // its scene) may have its rewarded video loaded already and will not report it again until
    // it is shown: take note of it now.
    if (adService().isReady(rewardedVideoId)) rewardedReady = true;
}

void AdsManager::onDestroy() {
    if (listening_) adService().removeListener(this);
    listening_ = false;
}

void AdsManager::ShowRewardedVideo() {
    if (adService().isReady(rewardedVideoId)) adService().show(rewardedVideoId);
    else log::info("Rewarded video is not ready at the moment! Please try again later!");
}

void AdsManager::ShowInterstitialAd() {
    if (adService().isReady(interstitialVideoID)) adService().show(interstitialVideoID);
    else log::info("Interstitial ad not ready at the moment! Please try again later!");
}

void AdsManager::onAdsReady(const std::string& placementId) {
    if (placementId == rewardedVideoId) rewardedReady = true;
}

void AdsManager::onAdsError(const std::string&) {}
void AdsManager::onAdsDidStart(const std::string&) {}

void AdsManager::onAdsDidFinish(const std::string& placementId, ShowResult result) {
    if (result == ShowResult::Failed) log::warning("The ad did not finish due to an error.");
    else if (result == ShowResult::Finished && placementId == rewardedVideoId) rewarded = true;
}

void AdsManager::reflect(TypeBuilder<AdsManager>& t) {
    t.state("gameId", &AdsManager::gameId_)
        .field("rewardedVideoId", &AdsManager::rewardedVideoId)
        .field("interstitialVideoID", &AdsManager::interstitialVideoID)
        .field("rewarded", &AdsManager::rewarded)
        .field("rewardedReady", &AdsManager::rewardedReady)
        .state("testMode", &AdsManager::testMode_)
        .op("ShowRewardedVideo", &AdsManager::ShowRewardedVideo)
        .op("ShowInterstitialAd", &AdsManager::ShowInterstitialAd);
}

KZ_REGISTER_COMPONENT(AdsManager);

}  // namespace kz
