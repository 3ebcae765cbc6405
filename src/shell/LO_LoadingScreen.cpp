/*
 * Gates mission scenes by progress, then covers the load with an overlay that fades in, lets the
 * new scene activate and fades out. LoadScene decides, ControlledLoad builds the overlay from a
 * template and starts the load with activation held back, and eachFrame of that overlay releases
 * it. The overlay survives the scene change and destroys itself through fadeOut. The static
 * instance refers to the latest overlay and is how a second request notices a running load.
 */
#include "shell/LO_LoadingScreen.h"

#include "localization/LocalizationManager.h"
#include "platform/anim/Animator.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/SceneFiles.h"
#include "platform/packages/Toast.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"

#include <cmath>

namespace kz {

Ref<LO_LoadingScreen> LO_LoadingScreen::instance;
// The template used until other code assigns another; ControlledLoad reads it at the start of a
// load.
std::string LO_LoadingScreen::templateName = "Stock_Style";

namespace {

std::string localized(const std::string& key) { return LocalizationManager::instance.GetText(key); }

// Gives null both when the object is not found and when it carries no AudioSource, so callers
// check the result once.
AudioSource* soundOn(const char* objectName) {
    GameObject* go = world().find(objectName);
    return go ? go->getComponent<AudioSource>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the gate

void LO_LoadingScreen::LoadScene(const std::string& sceneName) {
    // A mission opens when its predecessor's key reads 1, and a development build opens them all.
    auto passed = [](const char* key) { return store().getInt(key, 0) == 1 || Application::isDevelopmentBuild(); };
    // Mission1 has no condition. Mission3 without Mission2Passed ends in refuse(2), which names
    // the mission still to be passed. A name outside these four matches no branch and loads
    // nothing.
    if (sceneName == "Mission1") ControlledLoad(sceneName);
    else if (sceneName == "Mission2") passed("Mission1Passed") ? ControlledLoad(sceneName) : refuse(1);
    else if (sceneName == "Mission3") passed("Mission2Passed") ? ControlledLoad(sceneName) : refuse(2);
    else if (sceneName == "Mission4") passed("Mission3Passed") ? ControlledLoad(sceneName) : refuse(3);
}

// k is the number of the mission that must be passed first; it builds the text key, so 2 gives
// "Mission2MustPassed".
void LO_LoadingScreen::refuse(int k) {
    // One refusal at a time: while its message is on screen, another press does nothing.
    if (world().find("Message2(Clone)")) return;
    Toast::show(localized("Mission" + std::to_string(k) + "MustPassed"), 2, ToastPosition::Center, 2);
    AudioSource* locked = soundOn("LockedSound");
    // A locked sound still playing silences this refusal for any k, though the message has already
    // been shown.
    if (locked && locked->isPlaying()) return;
    // k of 1 reuses the source found above; 2 and 3 play KilitSound. A missing source just means
    // no sound.
    if (AudioSource* lockSound = k == 1 ? locked : soundOn("KilitSound")) lockSound->play();
}

void LO_LoadingScreen::ControlledLoad(const std::string& sceneName) {
    // A second start while a load runs (a double tap) would load the mission twice.
    if (instance && instance->loadingProcess_ && !instance->loadingProcess_->isDone()) {
        log::info("Loading screen: \"{}\" is loading already; \"{}\" waits for it", instance->loadingProcess_->sceneName(),
                  sceneName);
        return;
    }
    // Without a library the template stays null, and the error branch below reports that case in
    // its own words.
    ContentLibrary* library = content();
    std::string error;
    GameObject* original = library ? library->templateNamed(templateName, world(), error) : nullptr;
    if (!original) {
        log::error("Loading screen: template \"{}\" cannot be loaded: {}", templateName,
                   library ? error : "no content library");
        return;
    }
    GameObject& copy = world().instantiate(*original);
    // The component must sit on the root of the copy, as children are not searched here.
    auto* screen = copy.getComponent<LO_LoadingScreen>();
    if (!screen) {
        log::error("Loading screen: template \"{}\" has no LO_LoadingScreen on its root", templateName);
        // The copy is already in the world at this point, so it has to be removed or it would stay
        // behind unused.
        world().destroy(copy);
        return;
    }
    instance = Ref<LO_LoadingScreen>(screen);
    // The overlay has to outlive the old scene, since it still has to fade out over the new one.
    world().dontDestroyOnLoad(copy);
    copy.setActive(true);
    screen->loadingProcess_ = scenes().loadSceneAsync(sceneName);
    // Held back right after the start, so the new scene cannot appear before the overlay covers
    // the old one. allowActivation lifts this later.
    screen->loadingProcess_->allowSceneActivation = false;
}

// ---------------------------------------------------------------- the screen

void LO_LoadingScreen::onCreate() {
    // Starts transparent, so eachFrame can fade the overlay in from 0.
    if (canvasAlpha) canvasAlpha->alpha = 0;
}

void LO_LoadingScreen::showRandomHint() {
    if (!hintsText || HintList.empty()) return;
    // The list size is the upper bound, so the draw must stay below it; the empty list was ruled
    // out above. The same hint may come up twice in a row.
    hintsText->text = localized(HintList[static_cast<size_t>(Random::shared().range(0, static_cast<int>(HintList.size())))]);
}

void LO_LoadingScreen::showRandomImage() {
    if (!imageObject || ImageList.empty()) return;
    imageObject->sprite = ImageList[static_cast<size_t>(Random::shared().range(0, static_cast<int>(ImageList.size())))];
}

void LO_LoadingScreen::beforeFirstFrame() {
    // Only the display is switched off; the description's text is still filled in below.
    if (!enableTitleDesc && titleDescription) titleDescription->setEnabled(false);
    if (enableRandomHints) showRandomHint();
    if (enableRandomImages) showRandomImage();
    if (title) title->text = localized(titleText);
    if (titleDescription) titleDescription->text = localized(titleDescText);
    if (fadingAnimator) fadingAnimator->speed = imageFadingSpeed;
    // Looked up before the call is scheduled, because ShowInterstitialAd uses this reference.
    adsManager_ = Ref<AdsManager>(world().findObjectOfType<AdsManager>());
    // Half of the virtual loading time: a timer of 6 puts the call at 3 seconds. It is scheduled
    // even when virtual loading is off.
    invoke("ShowInterstitialAd", virtualLoadingTimer * 0.5f);
}

void LO_LoadingScreen::ShowInterstitialAd() {
    if (AdsManager* ads = adsManager_.get()) ads->ShowInterstitialAd();
    else log::info("Loading screen: no advertising manager in this run; no interstitial");
}

// Without a load, progress is 0 and loadDone is false, so the overlay can run its frames before or
// without a process.
float LO_LoadingScreen::loadProgress() const { return loadingProcess_ ? loadingProcess_->progress() : 0.f; }
bool LO_LoadingScreen::loadDone() const { return loadingProcess_ && loadingProcess_->isDone(); }
void LO_LoadingScreen::allowActivation() {
    if (loadingProcess_) loadingProcess_->allowSceneActivation = true;
}

// Needs canvasAlpha to be set; eachFrame calls it only inside that check. At speed 2 and frames of
// 0.02 seconds alpha drops by 0.04 a frame, so a full fade takes about 25 frames.
void LO_LoadingScreen::fadeOut(float dt) {
    canvasAlpha->alpha -= fadingAnimationSpeed * dt;
    if (canvasAlpha->alpha <= 0) world().destroy(gameObject());
}

void LO_LoadingScreen::eachFrame() {
    const float dt = Time::deltaTime();

    // 1. Progress and percentage.
    if (progressBar && status) {
        // The percentage is taken from the bar after this, not from the load, so text and bar show
        // the same value. A bar at 0.125 gives 12.5, which becomes 12%; 0.375 gives 37.5 and
        // becomes 38%.
        progressBar->setValue(loadProgress());
        // Rounded to the nearest whole percent, halves to even.
        status->text = std::to_string(static_cast<int>(std::nearbyint(progressBar->value() * 100))) + "%";
    } else {
        // Reached on every frame when either the bar or the status text is missing.
        log::info("No progress bar");
    }

    if (canvasAlpha) {
        // A reference, so the changes below and the final clamp write straight to the canvas.
        float& a = canvasAlpha->alpha;
        const float f = fadingAnimationSpeed;
        if (enableVirtualLoading) {
            // 2. Shown at least virtualLoadingTimer seconds; the new scene waits for that too.
            vltTimer_ += dt;
            // Both conditions are needed: a quick load waits for the timer, and a slow one keeps
            // the overlay up after the timer has run out.
            if (vltTimer_ >= virtualLoadingTimer && loadDone()) {
                allowActivation();
                fadeOut(dt);
            } else {
                a += f * dt;
                // With speed 1 and a timer of 5, the overlay is opaque after 1 second but
                // activation is released only at 5.
                if (a >= 1 && vltTimer_ >= virtualLoadingTimer) allowActivation();
            }
        } else {
            // 3. The new scene activates once the overlay is opaque. A load that failed leaves the
            // old scene: the overlay goes away too, as nothing will ever call for the prompt.
            const bool failed = loadingProcess_ && loadingProcess_->failed();
            // With the key prompt enabled, a successful load does not fade out here; the overlay
            // stays opaque while the prompt shows.
            if (loadDone() && (!enablePressAnyKey || failed)) {
                fadeOut(dt);
            } else {
                a += f * dt;
                if (a >= 1) allowActivation();
            }
            // The flag makes the prompt start once, although the bar stays at 1 for many frames.
            // It is set even without a prompt animator.
            if (progressBar && progressBar->value() == 1.f && enablePressAnyKey && !isAnimPlayed_) {
                if (Animator* prompt = objectAnimator.get()) {
                    prompt->setEnabled(true);
                    prompt->play("PAK Fade-in");
                }
                isAnimPlayed_ = true;
            }
        }
        // Keeps the fade-in from piling up above 1 while waiting. Otherwise speed 1 over 5 seconds
        // would leave alpha at 5, and the fade-out would stay invisible for the first 4.
        a = std::clamp(a, 0.f, 1.f);
    }

    // 4. Pictures: "Fade In" hides the picture, "Fade Out" brings the next one in.
    if (enableRandomImages && fadingAnimator) {
        itvTimer_ += dt;
        // The timer is left running after "Fade In" starts, so it is still past the limit when the
        // controller reaches "Fade Out". Nothing here plays that state; the controller has to get
        // there itself.
        if (itvTimer_ >= imageTimerValue) {
            if (fadingAnimator->isName("Start")) {
                fadingAnimator->play("Fade In");
            } else if (fadingAnimator->isName("Fade Out")) {
                showRandomImage();
                // Reset together with the picture change, or each further frame spent in "Fade
                // Out" would draw another picture.
                itvTimer_ = 0;
            }
        }
    }

    // 5. Hints.
    if (enableRandomHints) {
        htvTimer_ += dt;
        if (htvTimer_ >= hintTimerValue) {
            showRandomHint();
            // Starts again from 0, so any time beyond hintTimerValue is dropped rather than
            // carried over.
            htvTimer_ = 0;
        }
    }
}

// The running timers and isAnimPlayed are registered as state, apart from the configurable fields.
// The op name ShowInterstitialAd matches the string that beforeFirstFrame passes to invoke; keep
// the two alike.
void LO_LoadingScreen::reflect(TypeBuilder<LO_LoadingScreen>& t) {
    t.field("canvasAlpha", &LO_LoadingScreen::canvasAlpha)
        .field("status", &LO_LoadingScreen::status)
        .field("title", &LO_LoadingScreen::title)
        .field("titleDescription", &LO_LoadingScreen::titleDescription)
        .field("progressBar", &LO_LoadingScreen::progressBar)
        .field("hintsText", &LO_LoadingScreen::hintsText)
        .field("HintList", &LO_LoadingScreen::HintList)
        .field("changeHintWithTimer", &LO_LoadingScreen::changeHintWithTimer)
        .field("hintTimerValue", &LO_LoadingScreen::hintTimerValue)
        .state("htvTimer", &LO_LoadingScreen::htvTimer_)
        .field("imageObject", &LO_LoadingScreen::imageObject)
        .field("fadingAnimator", &LO_LoadingScreen::fadingAnimator)
        .field("ImageList", &LO_LoadingScreen::ImageList)
        .field("changeImageWithTimer", &LO_LoadingScreen::changeImageWithTimer)
        .field("imageTimerValue", &LO_LoadingScreen::imageTimerValue)
        .field("imageFadingSpeed", &LO_LoadingScreen::imageFadingSpeed)
        .state("itvTimer", &LO_LoadingScreen::itvTimer_)
        .field("objectAnimator", &LO_LoadingScreen::objectAnimator)
        .state("isAnimPlayed", &LO_LoadingScreen::isAnimPlayed_)
        .field("virtualLoadingTimer", &LO_LoadingScreen::virtualLoadingTimer)
        .state("vltTimer", &LO_LoadingScreen::vltTimer_)
        .field("enableVirtualLoading", &LO_LoadingScreen::enableVirtualLoading)
        .field("enableTitleDesc", &LO_LoadingScreen::enableTitleDesc)
        .field("enableRandomHints", &LO_LoadingScreen::enableRandomHints)
        .field("enableRandomImages", &LO_LoadingScreen::enableRandomImages)
        .field("enablePressAnyKey", &LO_LoadingScreen::enablePressAnyKey)
        .field("titleText", &LO_LoadingScreen::titleText)
        .field("titleDescText", &LO_LoadingScreen::titleDescText)
        .field("fadingAnimationSpeed", &LO_LoadingScreen::fadingAnimationSpeed)
        .op("ShowInterstitialAd", &LO_LoadingScreen::ShowInterstitialAd);
}

KZ_REGISTER_COMPONENT(LO_LoadingScreen);

}  // namespace kz
