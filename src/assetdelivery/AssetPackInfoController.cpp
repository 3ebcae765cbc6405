/*
 * Drives the on-screen row for one asset pack, from pending through download to ready, and then
 * asks for the Splash scene. SetAssetPack creates the pack component, and UpdateUI compares the
 * pack's state with infoStatus to choose the next step. A pack held back for Wi-Fi takes a detour
 * through a cellular data request, whose answer UpdateUI polls for. Two flags steer this:
 * waitingOnPermissionResult marks an unanswered request, and loadingBundle stops the polling while
 * a coroutine loads the bundle's assets.
 */
#include "assetdelivery/AssetPackInfoController.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/data/AssetFiles.h"

#include <cctype>

namespace kz {

void AssetPackInfoController::reflect(TypeBuilder<AssetPackInfoController>& t) {
    t.field("assetPackNameLabel", &AssetPackInfoController::assetPackNameLabel)
        .field("assetPackStatusLabel", &AssetPackInfoController::assetPackStatusLabel)
        .field("assetPackDownloadLabel", &AssetPackInfoController::assetPackDownloadLabel)
        .field("assetPackProgressBar", &AssetPackInfoController::assetPackProgressBar)
        .field("retryButton", &AssetPackInfoController::retryButton)
        .state("infoStatus", &AssetPackInfoController::infoStatus)
        .state("waitingOnPermissionResult", &AssetPackInfoController::waitingOnPermissionResult)
        .op("StartDownload", &AssetPackInfoController::StartDownload);
}

void AssetPackInfoController::onCreate() {
    infoStatus = AssetPackInfoStatus::PACKSTATUS_PENDING;
    GameObject* managerObject = gameObject().world().find("GameAssetManager");
    // A missing manager is only logged; the reference stays unset, and UpdateDownloading then
    // skips the discrete assets.
    if (GameAssetManager* m = managerObject ? managerObject->getComponent<GameAssetManager>() : nullptr) gameAssetManager = Ref<GameAssetManager>(m);
    else log::error("Failed to find GameAssetManager");
    waitingOnPermissionResult = false;
    showRetry(false);
}

void AssetPackInfoController::setStatus(const std::string& text) {
    if (RichText* l = assetPackStatusLabel.get()) l->setText(text);
}

void AssetPackInfoController::showRetry(bool on) {
    if (GameObject* b = retryButton.get()) b->setActive(on);
}

// The pack component goes on this same object and must be initialized before UpdateUI queries it.
// A pack that is already downloaded, with no download active, reaches SetReady within this call.
void AssetPackInfoController::SetAssetPack(const std::string& name, bool isSingleAssetBundlePack) {
    gameAssetPack = Ref<GameAssetPack>(gameObject().addComponent<GameAssetPack>());
    gameAssetPack->InitializeAssetPack(name, isSingleAssetBundlePack);
    std::string upper = name;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char above 127 can give.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (RichText* l = assetPackNameLabel.get()) l->setText(upper + " Assets");
    setStatus("Pending");
    UpdateUI();
}

void AssetPackInfoController::UpdateUI() {
    GameAssetPack* p = gameAssetPack.get();
    // While loadingBundle is set the routine owns the progress; polling on would reach
    // FinishBundleDownload again.
    if (!p || loadingBundle) return;
    if (infoStatus != AssetPackInfoStatus::PACKSTATUS_NEEDS_PERMISSION) {
        if (p->IsDownloadActive()) {
            UpdateDownloading();
            return;
        }
        if (p->IsDownloaded()) {
            // Without this check, every update after completion would request the Splash scene
            // again.
            if (infoStatus != AssetPackInfoStatus::PACKSTATUS_READY) SetReady();
        } else if (infoStatus == AssetPackInfoStatus::PACKSTATUS_PENDING) {
            UpdatePending();
        }
    } else if (waitingOnPermissionResult && !p->IsCellularConfirmationActive()) {
        // Cleared before the answer is handled, so one request yields one PermissionResult and the
        // retry branch of StartDownload is open again after a refusal.
        waitingOnPermissionResult = false;
        PermissionResult(p->DidApproveCellularData());
    }
}

void AssetPackInfoController::UpdatePending() {
    GameAssetPack* p = gameAssetPack.get();
    // Until the size is valid the status stays pending, so a later UpdateUI tries again.
    if (!p || !p->IsAssetPackSizeValid()) return;
    setStatus("Needs Download");
    infoStatus = AssetPackInfoStatus::PACKSTATUS_NEEDS_DOWNLOAD;
    const std::int64_t bytes = p->AssetPackSize();
    // The bar gets whole megabytes, rounded down, while the label keeps the fraction: 5,767,168
    // bytes give 5 for the bar and 5.5 for the label.
    if (ProgressBar* bar = assetPackProgressBar.get()) bar->TotalDownloadSizeInMB(static_cast<std::int32_t>(bytes / 1048576));
    if (RichText* l = assetPackDownloadLabel.get())
        l->setText(formatText("Download {0:0.#} MB", {static_cast<float>(bytes) / 1048576.f}));
    // Needs the NEEDS_DOWNLOAD status set above, since StartDownload picks its branch by it.
    StartDownload();
}

// Serves as first start, repeated permission request and retry after failure, chosen by
// infoStatus. In other states, or while a request is unanswered, it does nothing.
void AssetPackInfoController::StartDownload() {
    GameAssetPack* p = gameAssetPack.get();
    if (!p) return;
    if (infoStatus == AssetPackInfoStatus::PACKSTATUS_NEEDS_DOWNLOAD) {
        infoStatus = AssetPackInfoStatus::PACKSTATUS_DOWNLOADING;
        p->StartDownload();
        SetupDownloadUI();
    } else if (infoStatus == AssetPackInfoStatus::PACKSTATUS_NEEDS_PERMISSION && !waitingOnPermissionResult) {
        log::info("Cellular data request retry");
        waitingOnPermissionResult = true;
        showRetry(false);
        p->RequestCellularDataDownload();
    } else if (infoStatus == AssetPackInfoStatus::PACKSTATUS_DOWNLOADING && p->GetStatus() == AssetDeliveryStatus::Failed) {
        log::info("Download retry");
        p->StartDownload();
        SetupDownloadUI();
    }
}

void AssetPackInfoController::SetupDownloadUI() {
    if (ProgressBar* bar = assetPackProgressBar.get()) {
        bar->gameObject().setActive(true);
        bar->PercentComplete(0);
    }
    setStatus("Downloading");
    showRetry(false);
}

void AssetPackInfoController::SetupErrorUI() {
    if (GameAssetPack* p = gameAssetPack.get()) setStatus(formatText("Error : {0}", {toString(p->GetError())}));
    showRetry(true);
}

void AssetPackInfoController::UpdateDownloading() {
    GameAssetPack* p = gameAssetPack.get();
    // Reached when the pack is already downloading though this controller did not start it; the
    // bar and labels are then set up once, not on each update.
    if (infoStatus != AssetPackInfoStatus::PACKSTATUS_DOWNLOADING) {
        infoStatus = AssetPackInfoStatus::PACKSTATUS_DOWNLOADING;
        SetupDownloadUI();
    }
    switch (p->GetStatus()) {
        case AssetDeliveryStatus::Retrieving:
            if (ProgressBar* bar = assetPackProgressBar.get()) bar->PercentComplete(p->GetDownloadProgress());
            break;
        case AssetDeliveryStatus::Available:
        case AssetDeliveryStatus::Loaded:
            if (p->IsSingleAssetBundlePack()) {
                auto bundle = p->FinishBundleDownload();
                // Set before the routine starts, because the routine clears it at its end and that
                // write must come last.
                loadingBundle = true;
                startRoutine(loadBundleAssets(std::move(bundle)));
            } else {
                auto request = p->FinishPackDownload();
                // Discrete assets are looked up by the manager's list, and names this pack has no
                // location for are passed over. This branch leaves infoStatus alone; SetReady
                // follows from UpdateUI once the pack reports itself downloaded.
                if (GameAssetManager* m = gameAssetManager.get())
                    for (const std::string& asset : m->GetDiscreteAssetNameList())
                        if (auto where = request->assetLocation(asset)) {
                            std::string bytes, error;
                            if (readAsset(*where, bytes, error)) log::info("Finished discrete load of {}", asset);
                            else log::error("{}", error);
                        }
            }
            break;
        case AssetDeliveryStatus::Loading:
            setStatus("Loading");
            if (ProgressBar* bar = assetPackProgressBar.get()) bar->PercentComplete(1);
            break;
        case AssetDeliveryStatus::Failed:
            SetupErrorUI();
            break;
        case AssetDeliveryStatus::WaitingForWifi:
            log::info("Download status WaitingForWifi");
            waitingOnPermissionResult = true;
            // Leaving the downloading status moves UpdateUI to its permission branch, so this case
            // does not send a new request on every update.
            infoStatus = AssetPackInfoStatus::PACKSTATUS_NEEDS_PERMISSION;
            setStatus("Waiting for Wi-Fi");
            p->RequestCellularDataDownload();
            break;
        case AssetDeliveryStatus::Pending: break;
    }
}

// Loads the assets one after another, yielding a frame while each is unfinished. The bundle is
// taken by value so the coroutine keeps it alive across those frames. A null or empty bundle goes
// straight to ready.
Routine AssetPackInfoController::loadBundleAssets(std::shared_ptr<AssetBundle> bundle) {
    if (bundle)
        for (const std::string& name : bundle->allAssetNames()) {
            auto load = bundle->loadAssetAsync(name);
            while (!load->isDone()) co_await nextFrame();
            log::info("Finished load of {}", name);
        }
    loadingBundle = false;
    SetReady();
}

void AssetPackInfoController::PermissionResult(bool allow) {
    if (allow) {
        // Approval starts nothing here; the status change lets UpdateUI follow the pack's own
        // download again.
        infoStatus = AssetPackInfoStatus::PACKSTATUS_DOWNLOADING;
        SetupDownloadUI();
        return;
    }
    UpdatePending();
    // Assigned after UpdatePending, which can itself change infoStatus; the retry button needs
    // this value to ask for permission again.
    infoStatus = AssetPackInfoStatus::PACKSTATUS_NEEDS_PERMISSION;
    // Nothing downloads until the player agrees: say so, and offer to ask again.
    setStatus("Waiting for Wi-Fi");
    showRetry(true);
}

void AssetPackInfoController::SetReady() {
    infoStatus = AssetPackInfoStatus::PACKSTATUS_READY;
    setStatus("Ready");
    showRetry(false);
    scenes().loadScene("Splash");
}

KZ_REGISTER_COMPONENT(AssetPackInfoController);

}  // namespace kz
