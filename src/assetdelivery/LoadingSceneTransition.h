#pragma once
// The asset stage before the pack screen: loads the asset bundles of the packs already on the
// device, then the discrete pack's files, then every asset of the loaded bundles, with a header
// and a progress bar, and finally opens "Download". It can also work without packs, from the
// build's own folder of bundle files.
//
// A stage ends once every one of its items has been tried: an item the delivery service cannot
// give is logged and left out (not counted), and an empty stage ends at once, so a missing or
// failed pack never holds the player on this screen; the pack screen fetches what is missing.
#include "assetdelivery/GameAssetManager.h"
#include "assetdelivery/GameAssetReference.h"
#include "assetdelivery/ProgressBar.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <deque>
#include <string>

namespace kz {

enum class LoadingSceneState {
    LOADING_STARTUP = 0,
    LOADING_ASSETBUNDLES = 1,
    LOADING_DISCRETE = 2,
    LOADING_ASSETS = 3,
    LOADING_COMPLETE = 4,
    LOADING_ERROR = 5,
};

class LoadingSceneTransition : public Component {
public:
    bool usingAssetPacks = true;
    std::string sceneToLoad;
    Ref<GameObject> loadingUICanvas;
    Ref<RichText> headerText;
    Ref<ProgressBar> progressBar;
    Ref<GameAssetManager> gameAssetManager;

    void beforeFirstFrame() override;
    void SetLoadingSceneState(LoadingSceneState state);
    void LoadNextScene();
    LoadingSceneState state() const { return loadingSceneState; }

    static void reflect(TypeBuilder<LoadingSceneTransition>& t);

private:
    void setHeader(const std::string& text);
    void setProgress(float p);
    void startBundleStageFromPacks();
    void startBundleStageFromStreaming();
    void startDiscretePackStage();
    void startDiscreteStageFromStreaming();
    void startAssetStage();
    Routine loadBundlesFromPacks(std::vector<std::string> names);
    Routine loadBundlesFromStreaming(std::vector<std::string> names);
    Routine loadDiscretePack();
    Routine loadAssets();

    LoadingSceneState loadingSceneState = LoadingSceneState::LOADING_STARTUP;
    std::int32_t totalItemsToLoad = 0;
    std::int32_t currentItemsLoaded = 0;
    std::deque<GameAssetReference> assetQueue;
};

}  // namespace kz

