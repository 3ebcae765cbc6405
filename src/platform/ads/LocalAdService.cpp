/*
 * Runs local ads as a small state machine over one slot per placement. initialize() starts the
 * loads, the clock object calls tick() to turn due slots ready, and show() puts up the overlay and
 * pauses the game. The player's end callback leads to ended(), which undoes the pause and starts
 * the next load. showing_ and player_ together describe the running show, and tick() clears up if
 * the overlay disappears without a callback.
 */
#include "platform/ads/LocalAdService.h"

#include "platform/ads/AdPlayer.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/LocalAdClock.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/SceneFiles.h"
#include "platform/input/Input.h"

namespace kz {

void LocalAdClock::eachFrame() {
    if (service) service->tick(Engine::current().time().unscaledTime);
}

LocalAdService::LocalAdService() = default;

LocalAdService::~LocalAdService() {
    if (gamePaused_ && Engine::exists()) resumeGame();
    if (Engine::exists()) {
        if (GameObject* c = clock_.get()) {
            // Cut the back pointer first, so that a clock that still gets a frame does not tick a
            // destroyed service.
            if (auto* clock = c->getComponent<LocalAdClock>()) clock->service = nullptr;
            world().destroy(*c);
        }
        if (AdPlayer* p = player_.get()) world().destroy(p->gameObject());
    }
}

void LocalAdService::ensureClock() {
    if (!Engine::exists() || clock_) return;
    GameObject& go = world().create("AdService");
    world().dontDestroyOnLoad(go);
    go.addComponent<LocalAdClock>()->service = this;
    clock_ = Ref<GameObject>(&go);
}

void LocalAdService::loadAll(double from) {
    for (Slot& s : slots_) {
        s.ready = false;
        // With loadSeconds at 1.5, a load started at 10.0 is due at 11.5.
        s.readyAt = from + adSettings().loadSeconds;
    }
}

void LocalAdService::initialize(const std::string& gameId, bool testMode) {
    if (initialized_) {
        log::warning("Advertising: already initialized (game \"{}\"); ignored", gameId_);
        return;
    }
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    slots_.clear();
    for (const AdPlacement& p : adSettings().placements) slots_.push_back({p.id});
    log::info("Advertising: local ads for game \"{}\"{}", gameId_, testMode_ ? " in test mode" : "");
    ensureClock();
    loadAll(Engine::exists() ? Engine::current().time().unscaledTime : 0.0);
}

// Both are needed: after an overlay vanishes, showing_ keeps its id until the next tick, while
// player_ is already empty.
bool LocalAdService::isShowing() const { return !showing_.empty() && player_; }

bool LocalAdService::isReady(const std::string& id) const {
    if (!initialized_ || isShowing()) return false;
    for (const Slot& s : slots_)
        if (s.id == id) return s.ready;
    return false;
}

void LocalAdService::tick(double now) {
    // An overlay that went away without ending (its world was torn down) ends the show.
    if (!showing_.empty() && !player_) {
        showing_.clear();
        if (gamePaused_) resumeGame();
        // Restarts every placement, including those that were ready, whereas ended() reloads only
        // the one shown.
        loadAll(now);
    }
    for (Slot& s : slots_)
        if (!s.ready && s.readyAt >= 0 && now + 1e-9 >= s.readyAt) {
            // State is updated before the listeners hear of it, so each load is announced once and
            // a listener may call show() from the callback. That does not disturb this loop, since
            // slots_ is resized only by the first initialize().
            s.ready = true;
            s.readyAt = -1;
            notifyReady(s.id);
        }
}

void LocalAdService::show(const std::string& id) {
    // A refused show sends an error and then a Failed finish, without a start event, so a listener
    // waiting for the end still gets one.
    auto refuse = [&](const std::string& why) {
        log::warning("Advertising: \"{}\" not shown: {}", id, why);
        notifyError(why);
        notifyFinish(id, ShowResult::Failed);
    };
    if (!initialized_) return refuse("the service is not initialized");
    if (isShowing()) return refuse("another ad is on screen");
    if (!isReady(id)) return refuse("the placement is not ready");
    const AdPlacement* placement = adSettings().placement(id);
    ContentLibrary* library = content();
    if (!placement || !library || !Engine::exists()) return refuse("nothing to play it with");
    std::string error;
    GameObject* overlayTemplate = library->templateNamed("AdOverlay", world(), error);
    if (!overlayTemplate) return refuse(error);
    GameObject& overlay = world().instantiate(*overlayTemplate);
    world().dontDestroyOnLoad(overlay);
    auto* player = overlay.getComponent<AdPlayer>();
    // begin() comes before any state is changed or the game paused, so on failure only the overlay
    // has to be removed.
    if (!player || !player->begin(*placement, adSettings(), testMode_, [this](ShowResult r) { ended(r); }, error)) {
        world().destroy(overlay);
        return refuse(player ? error : "the overlay has no player");
    }
    // readyAt stays -1 here, which keeps the slot from loading during the video; ended() sets the
    // new time.
    for (Slot& s : slots_)
        if (s.id == id) s.ready = false;
    showing_ = id;
    player_ = Ref<AdPlayer>(player);
    // Pausing and the fields above come before the start event, so listeners already find
    // isShowing() true.
    pauseGame();
    notifyStart(id);
}

void LocalAdService::ended(ShowResult result) {
    // Copied because showing_ is cleared below, while the reload, the log and the finish event
    // still need the id. That event goes last, when the game is running again and another ready
    // placement could be shown.
    const std::string id = showing_;
    if (AdPlayer* p = player_.get()) world().destroy(p->gameObject());
    player_ = Ref<AdPlayer>();
    showing_.clear();
    resumeGame();
    // Ready again after a new load.
    for (Slot& s : slots_)
        if (s.id == id) s.readyAt = Engine::current().time().unscaledTime + adSettings().loadSeconds;
    log::info("Advertising: \"{}\" {}", id, toString(result));
    notifyFinish(id, result);
}

void LocalAdService::pauseGame() {
    // Must be read before the scale is set to 0, or resumeGame() would have nothing but 0 to
    // restore.
    savedTimeScale_ = Time::timeScale();
    Time::setTimeScale(0);
    AudioListener::setPause(true);
    Input::blockGameInput(true);
    gamePaused_ = true;
}

// The saved scale returns only if the current one is still 0: with 1 saved and 0.5 set by a new
// scene, 0.5 stays.
void LocalAdService::resumeGame() {
    gamePaused_ = false;
    Input::blockGameInput(false);
    AudioListener::setPause(false);
    // Nothing in the game can change the time scale while it hears no input; a scene loaded
    // meanwhile has its own.
    if (Time::timeScale() == 0) Time::setTimeScale(savedTimeScale_);
}

KZ_REGISTER_COMPONENT(LocalAdClock);

}  // namespace kz
