#pragma once
// An advertising service a test drives by hand: it records what the game asks of it and
// reports what the test tells it to, when the test tells it to.
//
//   auto* ads = new ScriptedAdService; setAdService(std::unique_ptr<AdService>(ads));
//   ads->completeInitialization();          // isInitialized() from here on
//   ads->makeReady("rewardedVideo");        // ready, and listeners hear of it
//   ... game calls show("rewardedVideo") ...
//   ads->finish("rewardedVideo", ShowResult::Skipped);
//
// With a result set in finishWith, a show finishes at once with it.
#include "platform/ads/AdService.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kz {

class ScriptedAdService : public AdService {
public:
    void initialize(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return initialized_; }
    bool isReady(const std::string& placementId) const override;
    void show(const std::string& placementId) override;
    bool isShowing() const override { return !showing.empty(); }

    // ---- the test's side ----
    void completeInitialization() { initialized_ = true; }
    void makeReady(const std::string& placementId);
    void reportError(const std::string& message) { notifyError(message); }
    // Ends the video on screen (or any placement) with a result.
    void finish(const std::string& placementId, ShowResult result);

    std::optional<ShowResult> finishWith;
    bool initializeCompletes = true;  // false: initialize() leaves it uninitialized

    // What the game asked.
    int initializeCalls = 0;
    std::string gameId;
    bool testMode = false;
    std::vector<std::string> shows;  // every show, in order
    std::string showing;

private:
    bool initialized_ = false;
    std::set<std::string> ready_;
};

}  // namespace kz
