#pragma once
// The full-screen ad on screen: the root component of the "AdOverlay" template. It plays one
// video of the local advertising service in unscaled time (the game stands still meanwhile):
// fades in, slowly pushes in on the picture, counts the seconds down on a ring and a bar, and
// offers the skip control of an interstitial once its time has come. It reports how the video
// ended once; the service then takes the overlay away.
#include "platform/ads/AdService.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Texture.h"

#include <functional>
#include <string>

namespace kz {

class Button;
class CanvasGroup;
class GameObject;
class Image;
class Text;
struct AdPlacement;
struct AdSettings;

class AdPlayer : public Component {
public:
    // Parts of the overlay (set in the template).
    Ref<CanvasGroup> group;
    Ref<Image> art;
    Ref<Text> headline;
    Ref<Text> tagline;
    Ref<GameObject> testBadge;
    Ref<Text> badgeLabel;   // "TEST AD"
    Ref<Text> adLabel;      // "Advertisement"
    Ref<Text> countdown;    // whole seconds left
    Ref<Text> rewardLabel;  // rewarded videos: when the reward comes
    Ref<Image> countdownRing;
    Ref<Image> progress;
    Ref<Button> skipButton;
    Ref<Text> skipLabel;
    float fadeSeconds = 0.25f;
    float zoom = 1.08f;  // the picture's scale at the end of the video

    // Working state (dumped).
    std::string placementId;
    bool rewarded = false;
    float seconds = 0;
    float skipAfter = 0;
    float elapsed = 0;
    bool ended = false;

    // Starts the video; false (and nothing shown) when its picture cannot be loaded.
    bool begin(const AdPlacement& placement, const AdSettings& settings, bool testMode,
               std::function<void(ShowResult)> onEnd, std::string& error);
    // The skip control: ends an interstitial once it may be skipped.
    void Skip();
    bool canSkip() const { return !rewarded && elapsed + 1e-4f >= skipAfter; }

    void eachFrame() override;

    static void reflect(TypeBuilder<AdPlayer>& t);

private:
    void refresh();
    void end(ShowResult result);

    const AdSettings* settings_ = nullptr;
    std::function<void(ShowResult)> onEnd_;
    int shownSeconds_ = -1;  // the countdown's number as last written
};

}  // namespace kz
