#pragma once
// The loading screen: an overlay copied from a named template ("Stock_Style", or the style the
// mission selector picks) that lives on across the scene change. It fades in, shows the
// progress of the background load with a percentage, a localized title and description, a
// hint and a picture that change on timers, asks the advertising manager for an interstitial
// halfway through virtualLoadingTimer, and fades out over the new scene — or, with the
// press-any-key prompt, stays until the player presses something. Its class-wide LoadScene is
// also the gate of mission progress: a mission whose predecessor has not been passed is
// refused with a message and a lock sound.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace kz {

class Animator;
class AsyncSceneLoad;
class AdsManager;
class CanvasGroup;
class Image;
class Slider;
class Text;

class LO_LoadingScreen : public Component {
public:
    static Ref<LO_LoadingScreen> instance;

    Ref<CanvasGroup> canvasAlpha;
    Ref<Text> status;
    Ref<Text> title;
    Ref<Text> titleDescription;
    Ref<Slider> progressBar;
    // The template the next load copies; it stays as last set.
    static std::string templateName;
    Ref<Text> hintsText;
    std::vector<std::string> HintList;
    bool changeHintWithTimer = false;  // kept for the templates; the timer always runs
    float hintTimerValue = 5.0f;
    Ref<Image> imageObject;
    Ref<Animator> fadingAnimator;
    std::vector<TextureRef> ImageList;
    bool changeImageWithTimer = false;  // kept for the templates; the timer always runs
    float imageTimerValue = 5.0f;
    float imageFadingSpeed = 1.0f;
    Ref<Animator> objectAnimator;
    float virtualLoadingTimer = 5.0f;
    bool enableVirtualLoading = false;
    bool enableTitleDesc = true;
    bool enableRandomHints = true;
    bool enableRandomImages = true;
    bool enablePressAnyKey = true;
    std::string titleText;
    std::string titleDescText;
    float fadingAnimationSpeed = 2.0f;

    // The gate: starts ControlledLoad for a mission scene the player may enter.
    static void LoadScene(const std::string& sceneName);
    // Copies the template and starts the background load of the scene.
    static void ControlledLoad(const std::string& sceneName);
    void ShowInterstitialAd();

    // The background load this screen shows (none before ControlledLoad started it).
    const std::shared_ptr<AsyncSceneLoad>& loadingProcess() const { return loadingProcess_; }

    void onCreate() override;
    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<LO_LoadingScreen>& t);

private:
    static void refuse(int k);
    void showRandomHint();
    void showRandomImage();
    void fadeOut(float dt);
    bool loadDone() const;
    float loadProgress() const;
    void allowActivation();

    float htvTimer_ = 0;
    float itvTimer_ = 0;
    bool isAnimPlayed_ = false;
    float vltTimer_ = 0;
    Ref<AdsManager> adsManager_;
    std::shared_ptr<AsyncSceneLoad> loadingProcess_;
};

}  // namespace kz
