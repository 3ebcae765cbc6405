/*
 * Records the game's calls and sends listener events directly from the test's calls, with no clock
 * or overlay in between.
 */
#include "platform/ads/ScriptedAdService.h"

namespace kz {

void ScriptedAdService::initialize(const std::string& id, bool test) {
    ++initializeCalls;
    gameId = id;
    testMode = test;
    if (initializeCompletes) initialized_ = true;
}

bool ScriptedAdService::isReady(const std::string& id) const { return initialized_ && ready_.count(id) > 0; }

void ScriptedAdService::makeReady(const std::string& id) {
    ready_.insert(id);
    notifyReady(id);
}

void ScriptedAdService::show(const std::string& id) {
    shows.push_back(id);
    if (!isReady(id)) {
        notifyError("\"" + id + "\" is not ready");
        notifyFinish(id, ShowResult::Failed);
        return;
    }
    // A show uses up readiness, so makeReady() is needed before the next one.
    ready_.erase(id);
    showing = id;
    notifyStart(id);
    if (finishWith) finish(id, *finishWith);
}

void ScriptedAdService::finish(const std::string& id, ShowResult result) {
    // Finishing another placement still notifies listeners but leaves the current one on screen.
    if (showing == id) showing.clear();
    notifyFinish(id, result);
}

}  // namespace kz
