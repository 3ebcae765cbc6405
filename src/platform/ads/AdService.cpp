/*
 * Holds the program's one advertising service and passes its events on to listeners. The notify
 * methods all go through each(), so they share its rules for lists that change during a callback.
 * adService() fills an empty holder with the local service before handing out a reference.
 */
#include "platform/ads/AdService.h"

#include "platform/ads/LocalAdService.h"

#include <algorithm>

namespace kz {

namespace {
std::unique_ptr<AdService>& installed() {
    static std::unique_ptr<AdService> s;
    return s;
}
}  // namespace

const char* toString(ShowResult result) {
    switch (result) {
        case ShowResult::Failed: return "Failed";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Finished: return "Finished";
    }
    return "?";
}

void AdService::addListener(AdListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void AdService::removeListener(AdListener* listener) { std::erase(listeners_, listener); }

template <typename F>
void AdService::each(F&& f) {
    // A listener may remove itself (or another) while it is told.
    const std::vector<AdListener*> copy = listeners_;
    // The second lookup, in the live list, skips a listener that an earlier callback removed and
    // whose pointer may be dead by now. One added during the round is not in the copy and first
    // hears the next event.
    for (AdListener* l : copy)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

void AdService::notifyReady(const std::string& id) {
    each([&](AdListener& l) { l.onAdsReady(id); });
}
void AdService::notifyError(const std::string& message) {
    each([&](AdListener& l) { l.onAdsError(message); });
}
void AdService::notifyStart(const std::string& id) {
    each([&](AdListener& l) { l.onAdsDidStart(id); });
}
void AdService::notifyFinish(const std::string& id, ShowResult result) {
    each([&](AdListener& l) { l.onAdsDidFinish(id, result); });
}

AdService& adService() {
    if (!installed()) installed() = std::make_unique<LocalAdService>();
    return *installed();
}

// Listeners belong to the service object, so they do not carry over to the new one, and references
// from adService() end here.
void setAdService(std::unique_ptr<AdService> service) { installed() = std::move(service); }

}  // namespace kz
