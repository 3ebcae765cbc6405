#pragma once
// The advertising manager of the run: it initializes the advertising service with the game's
// identifier and test mode (settings, content/ads.json), shows the two placements on request
// and turns the service's callbacks into two flags that the shield reward polls. One manager
// lives for the whole run, kept across scene loads; a scene that brings another (the main menu
// opened again) lets its newcomer go.
#include "platform/ads/AdService.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

class AdsManager : public Component, public AdListener {
public:
    std::string rewardedVideoId = "rewardedVideo";
    std::string interstitialVideoID = "LevelStart";
    bool rewarded = false;       // a rewarded video was watched to the end; reward not collected yet
    bool rewardedReady = false;  // the rewarded placement was reported ready; nobody took note yet

    void ShowRewardedVideo();
    void ShowInterstitialAd();

    void onCreate() override;
    void beforeFirstFrame() override;
    void onDestroy() override;

    // The service's callbacks.
    void onAdsReady(const std::string& placementId) override;
    void onAdsError(const std::string& message) override;
    void onAdsDidStart(const std::string& placementId) override;
    void onAdsDidFinish(const std::string& placementId, ShowResult result) override;

    static void reflect(TypeBuilder<AdsManager>& t);

private:
    std::string gameId_;
    bool testMode_ = true;
    bool listening_ = false;
    bool duplicate_ = false;
};

}  // namespace kz
