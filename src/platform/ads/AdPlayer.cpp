/*
 * Plays one still picture as a timed ad: begin fills the widgets and resets the clock, then
 * eachFrame advances it and refresh redraws everything that depends on it. The ad ends either by
 * running out or by Skip, and both go through end, which reports the result once. Widgets are
 * optional, each being checked before use.
 */
#include "platform/ads/AdPlayer.h"

#include "platform/ads/AdSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace kz {

bool AdPlayer::begin(const AdPlacement& placement, const AdSettings& settings, bool testMode,
                     std::function<void(ShowResult)> onEnd, std::string& error) {
    TextureRef picture;
    // The picture is loaded before any member changes, so a failed load leaves the player as it
    // was and onEnd is never called.
    if (!placement.art.empty() && !(picture = textureAsset(placement.art, error))) return false;
    placementId = placement.id;
    rewarded = placement.rewarded;
    // The floor of 0.1 keeps refresh from dividing by zero.
    seconds = std::max(placement.seconds, 0.1f);
    // Capped so that the wait for skipping never outlasts the ad: 10 with a 5 second ad becomes 5.
    skipAfter = std::min(placement.skipAfter, seconds);
    elapsed = 0;
    ended = false;
    // Only the address is kept and refresh reads texts through it, so the settings must outlive
    // the ad.
    settings_ = &settings;
    onEnd_ = std::move(onEnd);
    if (art && picture) art->sprite = picture;
    if (headline) headline->text = settings.text(placement.headline);
    if (tagline) tagline->text = settings.text(placement.tagline);
    if (testBadge) testBadge->setActive(testMode);
    if (badgeLabel) badgeLabel->text = settings.text("ad_test");
    if (adLabel) adLabel->text = settings.text("ad_label");
    if (rewardLabel) rewardLabel->gameObject().setActive(rewarded);
    if (skipButton) skipButton->gameObject().setActive(!rewarded);
    if (group) group->alpha = 0;
    refresh();
    return true;
}

void AdPlayer::Skip() {
    if (!ended && canSkip()) end(ShowResult::Skipped);
}

void AdPlayer::end(ShowResult result) {
    if (ended) return;
    // Set before the callback runs, so a call to end from inside it does nothing.
    ended = true;
    // The callback is moved to a local first, so it stays alive while it runs even if it calls
    // begin and replaces onEnd_.
    if (auto done = std::move(onEnd_)) done(result);
}

void AdPlayer::refresh() {
    if (!settings_) return;
    const float left = std::max(0.f, seconds - elapsed);
    // Rounds up, so 2.3 seconds left shows 3; the small subtraction keeps a rounding error such as
    // 3.00005 from showing 4.
    const int whole = static_cast<int>(std::ceil(left - 1e-4f));
    if (group) group->alpha = fadeSeconds > 0 ? std::clamp(elapsed / fadeSeconds, 0.f, 1.f) : 1.f;
    if (art) {
        // A slow push in on the picture, so the still reads as a moving shot.
        const float s = 1 + (zoom - 1) * std::clamp(elapsed / seconds, 0.f, 1.f);
        art->transform().setLocalScale({s, s, 1});
    }
    if (progress) progress->setFillAmount(std::clamp(elapsed / seconds, 0.f, 1.f));
    if (countdownRing) countdownRing->setFillAmount(left / seconds);
    // The texts are rewritten only when the whole second changes, not every frame.
    if (whole != shownSeconds_) {
        shownSeconds_ = whole;
        if (countdown) countdown->text = std::to_string(whole);
        if (rewardLabel && rewarded) rewardLabel->text = settings_->text("ad_reward_in", whole);
    }
    if (skipButton && !rewarded) {
        const bool can = canSkip();
        skipButton->interactable = can;
        if (skipLabel) {
            const int wait = static_cast<int>(std::ceil(std::max(0.f, skipAfter - elapsed) - 1e-4f));
            skipLabel->text = can ? settings_->text("ad_skip") : settings_->text("ad_skip_in", wait);
        }
    }
}

void AdPlayer::eachFrame() {
    if (ended || !settings_) return;
    // Unscaled time keeps the ad running whatever the game's time scale is.
    elapsed += Time::unscaledDeltaTime();
    refresh();
    // Checked after refresh, so the last frame is drawn with the countdown at 0 before the
    // callback runs; the tolerance matches the one used in rounding.
    if (elapsed + 1e-4f >= seconds) end(ShowResult::Finished);
}

void AdPlayer::reflect(TypeBuilder<AdPlayer>& t) {
    t.field("group", &AdPlayer::group)
        .field("art", &AdPlayer::art)
        .field("headline", &AdPlayer::headline)
        .field("tagline", &AdPlayer::tagline)
        .field("testBadge", &AdPlayer::testBadge)
        .field("badgeLabel", &AdPlayer::badgeLabel)
        .field("adLabel", &AdPlayer::adLabel)
        .field("countdown", &AdPlayer::countdown)
        .field("rewardLabel", &AdPlayer::rewardLabel)
        .field("countdownRing", &AdPlayer::countdownRing)
        .field("progress", &AdPlayer::progress)
        .field("skipButton", &AdPlayer::skipButton)
        .field("skipLabel", &AdPlayer::skipLabel)
        .field("fadeSeconds", &AdPlayer::fadeSeconds)
        .field("zoom", &AdPlayer::zoom)
        .state("placementId", &AdPlayer::placementId)
        .state("rewarded", &AdPlayer::rewarded)
        .state("seconds", &AdPlayer::seconds)
        .state("skipAfter", &AdPlayer::skipAfter)
        .state("elapsed", &AdPlayer::elapsed)
        .state("ended", &AdPlayer::ended)
        .op("Skip", &AdPlayer::Skip);
}

KZ_REGISTER_COMPONENT(AdPlayer);

}  // namespace kz
