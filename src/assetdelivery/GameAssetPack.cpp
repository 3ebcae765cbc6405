/*
 * Wraps the delivery service for one pack so that a screen can poll plain getters.
 * InitializeAssetPack stores the name and asks for the size; StartDownload opens a bundle or a
 * pack request, the status getters read whichever is held, and the two Finish methods hand the
 * result over and let go of the request. Waiting is done in routines that check once per frame and
 * leave their answer in flags.
 */
#include "assetdelivery/GameAssetPack.h"

#include "platform/core/Log.h"

namespace kz {

void GameAssetPack::reflect(TypeBuilder<GameAssetPack>& t) {
    t.state("assetPackName", &GameAssetPack::assetPackName)
        .state("assetPackSize", &GameAssetPack::assetPackSize)
        .state("isSingleAssetBundlePack", &GameAssetPack::isSingleAssetBundlePack)
        .state("isAssetPackSizeValid", &GameAssetPack::isAssetPackSizeValid)
        .state("isCellularConfirmationActive", &GameAssetPack::isCellularConfirmationActive)
        .state("didApproveCellularData", &GameAssetPack::didApproveCellularData);
}

void GameAssetPack::InitializeAssetPack(const std::string& name, bool single) {
    assetPackName = name;
    isSingleAssetBundlePack = single;
    StartAssetPackSizeQuery();
}

void GameAssetPack::StartAssetPackSizeQuery() {
    if (!hasAssetPackService()) return;
    startRoutine(sizeQuery(assetPackService().getDownloadSize(assetPackName)));
}

Routine GameAssetPack::sizeQuery(std::shared_ptr<AssetPackSizeRequest> request) {
    while (!request->isDone()) co_await nextFrame();
    // On an error assetPackSize and isAssetPackSizeValid are left as they were, so after a failed
    // first query the size stays 0 and not valid.
    if (request->error() != AssetDeliveryError::NoError) {
        log::error("Error getting download size for {}: {}", assetPackName, toString(request->error()));
        co_return;
    }
    assetPackSize = request->size();
    isAssetPackSizeValid = true;
}

void GameAssetPack::StartDownload() {
    if (!hasAssetPackService()) return;
    const AssetDeliveryRequest* r = request();
    // A finished request that nobody has taken yet also blocks a new start; only a failed one gets
    // past this line.
    if (r && r->status() != AssetDeliveryStatus::Failed) return;
    assetBundleRequest.reset();
    assetPackRequest.reset();
    if (isSingleAssetBundlePack) assetBundleRequest = assetPackService().retrieveAssetBundle(assetPackName);
    else assetPackRequest = assetPackService().retrieveAssetPack(assetPackName);
}

void GameAssetPack::RequestCellularDataDownload() {
    if (isCellularConfirmationActive) return;
    isCellularConfirmationActive = true;
    didApproveCellularData = false;
    startRoutine(confirmCellularData());
}

Routine GameAssetPack::confirmCellularData() {
    bool answer = false;
    if (hasAssetPackService()) {
        auto confirmation = assetPackService().showCellularDataConfirmation();
        while (!confirmation->isDone()) co_await nextFrame();
        // An accepted answer is reported only once the download has left WaitingForWifi, so the
        // confirmation counts as active until then. request() is read again each frame because the
        // request can be replaced or taken during the wait.
        if (confirmation->error() == AssetDeliveryError::NoError && confirmation->result() == CellularConfirmation::Accepted) {
            while (request() && request()->status() == AssetDeliveryStatus::WaitingForWifi) co_await nextFrame();
            answer = true;
        }
    }
    didApproveCellularData = answer;
    isCellularConfirmationActive = false;
}

const AssetDeliveryRequest* GameAssetPack::request() const {
    if (assetBundleRequest) return assetBundleRequest.get();
    return assetPackRequest.get();
}

bool GameAssetPack::IsDownloaded() const {
    // Once FinishBundleDownload has dropped the request, the service is asked instead.
    if (isSingleAssetBundlePack && assetBundleRequest) return assetBundleRequest->isDone();
    return hasAssetPackService() && assetPackService().isDownloaded(assetPackName);
}

AssetDeliveryStatus GameAssetPack::GetStatus() const {
    return request() ? request()->status() : AssetDeliveryStatus::Pending;
}

float GameAssetPack::GetDownloadProgress() const { return request() ? request()->downloadProgress() : 0.f; }

AssetDeliveryError GameAssetPack::GetError() const { return request() ? request()->error() : AssetDeliveryError::NoError; }

const std::string& GameAssetPack::GetErrorMessage() const {
    // The static empty string gives the returned reference something to refer to when no request
    // is held.
    static const std::string none;
    return request() ? request()->errorMessage() : none;
}

std::shared_ptr<AssetBundle> GameAssetPack::FinishBundleDownload() {
    // The bundle is copied out before the reset, which may destroy the request. A second call
    // returns null.
    auto bundle = assetBundleRequest ? assetBundleRequest->bundle() : nullptr;
    assetBundleRequest.reset();
    return bundle;
}

std::shared_ptr<AssetPackRequest> GameAssetPack::FinishPackDownload() {
    auto r = assetPackRequest;
    assetPackRequest.reset();
    return r;
}

KZ_REGISTER_COMPONENT(GameAssetPack);

}  // namespace kz
