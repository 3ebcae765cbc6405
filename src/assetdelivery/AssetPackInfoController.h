#pragma once
// One entry of the pack screen: the pack's name, a status line, its download size and a
// progress bar. The download starts by itself once the size is known; on a carrier network it
// asks for consent first; when the pack is on the device the entry opens "Splash".
//
// A failed download shows "Error : <name of the error>" and the retry button, which calls
// StartDownload: the download starts again and resumes what arrived before. The same button
// asks for consent again after the player refused cellular data.
#include "assetdelivery/GameAssetManager.h"
#include "assetdelivery/GameAssetPack.h"
#include "assetdelivery/ProgressBar.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

#include <string>

namespace kz {

enum class AssetPackInfoStatus {
    PACKSTATUS_PENDING = 0,
    PACKSTATUS_NEEDS_DOWNLOAD = 1,
    PACKSTATUS_NEEDS_PERMISSION = 2,
    PACKSTATUS_DOWNLOADING = 3,
    PACKSTATUS_READY = 4,
    PACKSTATUS_ERROR = 5,
};

class AssetPackInfoController : public Component {
public:
    Ref<RichText> assetPackNameLabel;
    Ref<RichText> assetPackStatusLabel;
    Ref<RichText> assetPackDownloadLabel;
    Ref<ProgressBar> assetPackProgressBar;
    Ref<GameObject> retryButton;  // shown while a retry can help

    void onCreate() override;
    void eachFrame() override { UpdateUI(); }

    void SetAssetPack(const std::string& name, bool isSingleAssetBundlePack);
    void StartDownload();
    void UpdateUI();
    void UpdatePending();
    void UpdateDownloading();
    void PermissionResult(bool allow);
    void SetReady();
    void SetupDownloadUI();
    void SetupErrorUI();

    AssetPackInfoStatus status() const { return infoStatus; }
    GameAssetPack* pack() const { return gameAssetPack.get(); }

    static void reflect(TypeBuilder<AssetPackInfoController>& t);

private:
    void setStatus(const std::string& text);
    void showRetry(bool on);
    Routine loadBundleAssets(std::shared_ptr<AssetBundle> bundle);

    Ref<GameAssetManager> gameAssetManager;
    Ref<GameAssetPack> gameAssetPack;
    AssetPackInfoStatus infoStatus = AssetPackInfoStatus::PACKSTATUS_PENDING;
    bool waitingOnPermissionResult = false;
    bool loadingBundle = false;
};

}  // namespace kz
