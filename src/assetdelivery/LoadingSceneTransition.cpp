/*
 * Runs the loading screen as a chain of stages driven by SetLoadingSceneState: asset bundles,
 * discrete files, then the single assets, and at last the next scene. Entering a state starts its
 * stage, usually a routine that works over several frames and ends by setting the next state.
 * usingAssetPacks picks the delivery service or the installation's own files as the source. The
 * stages share assetQueue, which the discrete and asset stages fill and loadAssets drains, and the
 * two counters behind the progress bar.
 */
#include "assetdelivery/LoadingSceneTransition.h"

#include "platform/assetpacks/AssetPackCatalog.h"
#include "platform/assetpacks/PackArchive.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/AssetFiles.h"

#include <fmt/format.h>

namespace kz {

void LoadingSceneTransition::reflect(TypeBuilder<LoadingSceneTransition>& t) {
    t.field("usingAssetPacks", &LoadingSceneTransition::usingAssetPacks)
        .field("sceneToLoad", &LoadingSceneTransition::sceneToLoad)
        .field("loadingUICanvas", &LoadingSceneTransition::loadingUICanvas)
        .field("headerText", &LoadingSceneTransition::headerText)
        .field("progressBar", &LoadingSceneTransition::progressBar)
        .field("gameAssetManager", &LoadingSceneTransition::gameAssetManager)
        .state("loadingSceneState", &LoadingSceneTransition::loadingSceneState)
        .state("totalItemsToLoad", &LoadingSceneTransition::totalItemsToLoad)
        .state("currentItemsLoaded", &LoadingSceneTransition::currentItemsLoaded)
        .op("LoadNextScene", &LoadingSceneTransition::LoadNextScene);
}

void LoadingSceneTransition::beforeFirstFrame() {
    assetQueue.clear();
    SetLoadingSceneState(LoadingSceneState::LOADING_ASSETBUNDLES);
}

void LoadingSceneTransition::setHeader(const std::string& text) {
    if (RichText* h = headerText.get()) h->setText(text);
}

void LoadingSceneTransition::setProgress(float p) {
    if (ProgressBar* b = progressBar.get()) b->PercentComplete(p);
}

void LoadingSceneTransition::SetLoadingSceneState(LoadingSceneState s) {
    if (s == loadingSceneState) return;
    // Stored before the switch because a stage with nothing to wait for sets the next state from
    // inside it. For example, startDiscreteStageFromStreaming moves straight on to LOADING_ASSETS,
    // and storing afterwards would overwrite that newer state.
    loadingSceneState = s;
    switch (s) {
        case LoadingSceneState::LOADING_ASSETBUNDLES:
            setHeader("PLEASE WAIT");
            if (usingAssetPacks) startBundleStageFromPacks();
            else startBundleStageFromStreaming();
            break;
        case LoadingSceneState::LOADING_DISCRETE:
            if (usingAssetPacks) {
                setHeader("Loading discrete pack");
                startDiscretePackStage();
            } else {
                startDiscreteStageFromStreaming();
            }
            break;
        case LoadingSceneState::LOADING_ASSETS:
            setHeader("Loading assets");
            startAssetStage();
            break;
        case LoadingSceneState::LOADING_COMPLETE:
            setHeader("Loading complete");
            LoadNextScene();
            break;
        case LoadingSceneState::LOADING_ERROR:
            setHeader("Error loading assets");
            setProgress(0);
            break;
        case LoadingSceneState::LOADING_STARTUP: break;
    }
}

void LoadingSceneTransition::LoadNextScene() { scenes().loadScene("Download"); }

void LoadingSceneTransition::startBundleStageFromPacks() {
    totalItemsToLoad = currentItemsLoaded = 0;
    std::vector<std::string> names;
    GameAssetManager* manager = gameAssetManager.get();
    if (manager && hasAssetPackService()) {
        // Fast-follow packs whether or not they are here yet (retrieving one fetches it); the
        // others only when they are on the device.
        for (const auto& n : manager->fastfollowAssetPackNameList) names.push_back(n);
        for (const auto* list : {&manager->installtimeAssetPackNameList, &manager->ondemandAssetPackNameList})
            for (const auto& n : *list)
                if (assetPackService().isDownloaded(n)) names.push_back(n);
    }
    totalItemsToLoad = static_cast<std::int32_t>(names.size());
    startRoutine(loadBundlesFromPacks(std::move(names)));
}

// names is taken by value so that the list lives in the coroutine's frame across the waits; a
// reference could dangle once the starting method returns.
Routine LoadingSceneTransition::loadBundlesFromPacks(std::vector<std::string> names) {
    for (const std::string& name : names) {
        auto request = assetPackService().retrieveAssetBundle(name);
        while (!request->isDone()) co_await nextFrame();
        if (request->error() != AssetDeliveryError::NoError) {
            // A pack that fails is skipped and not counted: with 4 names and one failure the bar
            // ends at 3 / 4 = 0.75, and the discrete stage still starts.
            log::error("Couldn't load bundle {} : {}", name, toString(request->error()));
            continue;
        }
        if (GameAssetManager* m = gameAssetManager.get()) m->AddAssetBundle(name, request->bundle());
        ++currentItemsLoaded;
        setProgress(static_cast<float>(currentItemsLoaded) / static_cast<float>(totalItemsToLoad));
    }
    log::info("All asset bundles loaded");
    SetLoadingSceneState(LoadingSceneState::LOADING_DISCRETE);
}

void LoadingSceneTransition::startBundleStageFromStreaming() {
    totalItemsToLoad = currentItemsLoaded = 0;
    std::vector<std::string> names;
    if (GameAssetManager* m = gameAssetManager.get()) names = m->GetAssetPackNameList();
    totalItemsToLoad = static_cast<std::int32_t>(names.size());
    startRoutine(loadBundlesFromStreaming(std::move(names)));
}

// Builds without a delivery service keep their bundles as pack files in the installation's
// pack folder ("install/<name>.kzpack"), the counterpart of a streaming-assets folder.
Routine LoadingSceneTransition::loadBundlesFromStreaming(std::vector<std::string> names) {
    const auto folder = findAssetPacksDir() / "install";
    for (const std::string& name : names) {
        // Giving up a frame before each pack lets the screen update between the index reads, which
        // run without waiting.
        co_await nextFrame();
        const auto file = folder / (name + ".kzpack");
        PackIndex index;
        std::string error;
        if (!readPackIndex(file, index, error)) {
            log::error("{}", error);
            // Unlike on the service path, one unreadable index ends the whole loading. The
            // co_return keeps the code after the loop from setting LOADING_DISCRETE over the
            // error.
            SetLoadingSceneState(LoadingSceneState::LOADING_ERROR);
            co_return;
        }
        if (loadingSceneState == LoadingSceneState::LOADING_ERROR) co_return;
        std::vector<MountedEntry> entries;
        for (const PackEntry& e : index.entries) entries.push_back({e.name, e.offset, e.size});
        mountAssetPack(name, file, entries);
        log::info("Loaded asset bundle: {}", name);
        // The bundle's location spans the whole pack file, from offset 0 for index.fileSize bytes,
        // while entries carries the name, offset and size of each asset.
        if (GameAssetManager* m = gameAssetManager.get())
            m->AddAssetBundle(name, std::make_shared<AssetBundle>(name, AssetLocation{file, 0, index.fileSize, name}, entries));
        ++currentItemsLoaded;
        const float progress = static_cast<float>(currentItemsLoaded) / static_cast<float>(totalItemsToLoad);
        setProgress(progress);
        log::info("AssetBundleLoad Progress: {} {} {}", currentItemsLoaded, totalItemsToLoad, progress);
    }
    log::info("All asset bundles loaded");
    SetLoadingSceneState(LoadingSceneState::LOADING_DISCRETE);
}

void LoadingSceneTransition::startDiscretePackStage() {
    GameAssetManager* m = gameAssetManager.get();
    // A discrete pack that is not on the device is no error: the stage is passed over and loading
    // goes on with the bundles' assets.
    if (!m || !hasAssetPackService() || !assetPackService().isDownloaded(m->discreteAssetPackName)) {
        SetLoadingSceneState(LoadingSceneState::LOADING_ASSETS);
        return;
    }
    totalItemsToLoad = 1;
    currentItemsLoaded = 0;
    startRoutine(loadDiscretePack());
}

Routine LoadingSceneTransition::loadDiscretePack() {
    GameAssetManager* m = gameAssetManager.get();
    // startDiscretePackStage has checked the manager for this first use. The name is copied and
    // the manager looked up again after the wait, since it may have gone away in the meantime.
    const std::string name = m->discreteAssetPackName;
    auto request = assetPackService().retrieveAssetPack(name);
    while (!request->isDone()) co_await nextFrame();
    if (request->error() != AssetDeliveryError::NoError) {
        log::error("Couldn't load pack {} : {}", name, toString(request->error()));
        SetLoadingSceneState(LoadingSceneState::LOADING_ASSETS);
        co_return;
    }
    ++currentItemsLoaded;
    if (currentItemsLoaded == totalItemsToLoad && (m = gameAssetManager.get())) {
        // Names for which the pack has no location are left out. The initializer follows the
        // member order of GameAssetReference, size before offset; both are std::int64_t, so a swap
        // would compile unnoticed.
        for (const std::string& asset : m->discreteAssetNameList)
            if (auto where = request->assetLocation(asset))
                assetQueue.push_back({asset, where->file.string(), nullptr, static_cast<std::int64_t>(where->size),
                                      static_cast<std::int64_t>(where->offset)});
        log::info("All discrete asset packs loaded");
    }
    SetLoadingSceneState(LoadingSceneState::LOADING_ASSETS);
}

void LoadingSceneTransition::startDiscreteStageFromStreaming() {
    // With neither a location nor a bundle, these entries make loadAssets read the file by its
    // name.
    if (GameAssetManager* m = gameAssetManager.get())
        for (const std::string& asset : m->discreteAssetNameList) assetQueue.push_back({asset, std::nullopt, nullptr, 0, 0});
    SetLoadingSceneState(LoadingSceneState::LOADING_ASSETS);
}

void LoadingSceneTransition::startAssetStage() {
    // The counters restart, but the queue keeps what the discrete stage put in it, and the bundle
    // assets go in behind. With 2 discrete files and 3 bundle assets the total becomes 5.
    totalItemsToLoad = currentItemsLoaded = 0;
    if (GameAssetManager* m = gameAssetManager.get())
        for (const auto& [bundleName, bundle] : m->AssetBundles())
            for (const std::string& asset : bundle->allAssetNames()) {
                log::info("Loading {} from bundle {}", asset, bundleName);
                assetQueue.push_back({asset, std::nullopt, bundle, 0, 0});
            }
    totalItemsToLoad = static_cast<std::int32_t>(assetQueue.size());
    startRoutine(loadAssets());
}

// Takes the queue one entry at a time and chooses the reader by what the entry holds: its bundle,
// else a run of bytes in a file, else the build's own file of that name. A failure is logged and
// not counted, and the stage still ends in LOADING_COMPLETE, as it does at once for an empty
// queue.
Routine LoadingSceneTransition::loadAssets() {
    while (!assetQueue.empty()) {
        // Moved out before pop_front destroys the front element. ref also keeps a share in the
        // bundle, so the bundle stays alive during the asynchronous load.
        GameAssetReference ref = std::move(assetQueue.front());
        assetQueue.pop_front();
        co_await nextFrame();
        if (ref.assetBundle) {
            auto load = ref.assetBundle->loadAssetAsync(ref.assetName);
            while (!load->isDone()) co_await nextFrame();
            if (load->error().empty()) {
                log::info("Finished load of {}", ref.assetName);
                ++currentItemsLoaded;
            } else {
                log::error("{}", load->error());
            }
        } else if (ref.assetLocation) {
            std::string bytes, error;
            AssetLocation where{*ref.assetLocation, static_cast<std::uint64_t>(ref.assetOffset),
                                static_cast<std::uint64_t>(ref.assetSize), {}};
            if (readAsset(where, bytes, error)) {
                log::info("Finished discrete load of {}", ref.assetName);
                ++currentItemsLoaded;
            } else {
                log::error("{}", error);
            }
        } else {
            std::string bytes, error;
            if (readAssetFile(ref.assetName, bytes, error)) {
                log::info("Finished discrete load of {}", ref.assetName);
                ++currentItemsLoaded;
            } else {
                log::error("{}", error);
            }
        }
        // If 1 of 5 assets has failed, the last value is 4 / 5 = 0.8. Casting to float first
        // avoids integer division, which would give 0.
        const float progress = totalItemsToLoad ? static_cast<float>(currentItemsLoaded) / static_cast<float>(totalItemsToLoad) : 1.f;
        setProgress(progress);
        log::info("Asset Load Progress: {} {} {}", currentItemsLoaded, totalItemsToLoad, progress);
    }
    log::info("All assets loaded");
    SetLoadingSceneState(LoadingSceneState::LOADING_COMPLETE);
}

KZ_REGISTER_COMPONENT(LoadingSceneTransition);

}  // namespace kz
