#pragma once
// The handle of one asset pack on a pack screen entry: its download size, its download request
// (one asset bundle or discrete files), progress and error, and the cellular-data confirmation.
#include "platform/assetpacks/AssetPackService.h"
#include "platform/core/Reflection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kz {

class GameAssetPack : public Component {
public:
    void InitializeAssetPack(const std::string& name, bool single);
    void StartAssetPackSizeQuery();
    // Starts the download unless one is under way; a failed one is replaced (the retry).
    void StartDownload();
    void RequestCellularDataDownload();

    bool IsDownloadActive() const { return assetBundleRequest || assetPackRequest; }
    bool IsDownloaded() const;
    AssetDeliveryStatus GetStatus() const;
    float GetDownloadProgress() const;
    AssetDeliveryError GetError() const;
    const std::string& GetErrorMessage() const;
    std::shared_ptr<AssetBundle> FinishBundleDownload();
    std::shared_ptr<AssetPackRequest> FinishPackDownload();

    const std::string& AssetPackName() const { return assetPackName; }
    std::int64_t AssetPackSize() const { return assetPackSize; }
    bool IsSingleAssetBundlePack() const { return isSingleAssetBundlePack; }
    bool IsAssetPackSizeValid() const { return isAssetPackSizeValid; }
    bool IsCellularConfirmationActive() const { return isCellularConfirmationActive; }
    bool DidApproveCellularData() const { return didApproveCellularData; }

    static void reflect(TypeBuilder<GameAssetPack>& t);

private:
    Routine sizeQuery(std::shared_ptr<AssetPackSizeRequest> request);
    Routine confirmCellularData();
    const AssetDeliveryRequest* request() const;

    std::string assetPackName;
    std::int64_t assetPackSize = 0;
    bool isSingleAssetBundlePack = false;
    std::shared_ptr<AssetBundleRequest> assetBundleRequest;
    std::shared_ptr<AssetPackRequest> assetPackRequest;
    bool isAssetPackSizeValid = false;
    bool isCellularConfirmationActive = false;
    bool didApproveCellularData = false;
};

}  // namespace kz
