#pragma once
// The advertising service of this game: no network, no outside party. Its ads are our own —
// full-screen promotional pictures for Kozmik with a headline, a countdown and a progress bar,
// played from content/ads.json (AdSettings.h). Initializing takes effect at once; each
// placement becomes ready loadSeconds (unscaled) later and again that long after each show.
//
// While an ad plays the game stands still under it, as on a phone where the ad is a screen of
// its own: game time is held at scale 0, the game's sound is paused, and the game hears no keys
// or buttons. The overlay (template "AdOverlay", kept across scene loads) takes the pointer; an
// interstitial offers a skip control once its skipAfter has passed (Skipped), a rewarded video
// none; a video that plays to its end reports Finished, one that cannot be shown Failed.
#include "platform/ads/AdService.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace kz {

class AdPlayer;
class GameObject;

class LocalAdService : public AdService {
public:
    LocalAdService();
    ~LocalAdService() override;

    void initialize(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return initialized_; }
    bool isReady(const std::string& placementId) const override;
    void show(const std::string& placementId) override;
    bool isShowing() const override;

    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    const std::string& showing() const { return showing_; }

    // Each frame, from its clock object (unscaled time): placements that finished loading.
    void tick(double unscaledNow);

private:
    struct Slot {
        std::string id;
        double readyAt = -1;  // unscaled time it becomes ready; -1 while it is not loading
        bool ready = false;
    };
    void ensureClock();
    void loadAll(double from);
    void ended(ShowResult result);
    void pauseGame();
    void resumeGame();

    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = true;
    std::vector<Slot> slots_;
    std::string showing_;
    Ref<GameObject> clock_;
    Ref<AdPlayer> player_;
    float savedTimeScale_ = 1;
    bool gamePaused_ = false;
};

}  // namespace kz
