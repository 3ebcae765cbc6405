#pragma once
// The advertising service the game shows video ads through: initialize it with the game's
// identifier (and test mode), register listeners, ask whether a placement ("rewardedVideo",
// "LevelStart") is ready, show one. Listeners hear when a placement is ready, of errors, when a
// video starts and how it ended. The service in use is the local one (LocalAdService.h: our own
// full-screen ads, no network) unless a test installs another (ScriptedAdService.h).
#include <memory>
#include <string>
#include <vector>

namespace kz {

// How a shown video ended, as the service reports it.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
const char* toString(ShowResult result);

class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void onAdsReady(const std::string& placementId) = 0;
    virtual void onAdsError(const std::string& message) = 0;
    virtual void onAdsDidStart(const std::string& placementId) = 0;
    virtual void onAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

class AdService {
public:
    virtual ~AdService() = default;

    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    // Initialization has completed (placements may still be loading).
    virtual bool isInitialized() const = 0;
    virtual bool isReady(const std::string& placementId) const = 0;
    virtual void show(const std::string& placementId) = 0;
    // A video is on screen.
    virtual bool isShowing() const = 0;

    // A listener is told until it is removed; adding one twice adds it once.
    void addListener(AdListener* listener);
    void removeListener(AdListener* listener);
    size_t listenerCount() const { return listeners_.size(); }

protected:
    // Tell every listener (those removed meanwhile are skipped).
    void notifyReady(const std::string& placementId);
    void notifyError(const std::string& message);
    void notifyStart(const std::string& placementId);
    void notifyFinish(const std::string& placementId, ShowResult result);

private:
    template <typename F>
    void each(F&& f);
    std::vector<AdListener*> listeners_;
};

// The service of the run: the local one, made on first use, unless one is installed.
AdService& adService();
// Installs a service (tests: a scripted one); null puts the local one back (made anew on use).
void setAdService(std::unique_ptr<AdService> service);

}  // namespace kz
