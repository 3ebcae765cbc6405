/*
 * Adds the six asset delivery component types to the registry, each under a string that matches
 * its class name.
 */
#include "assetdelivery/AssetDeliveryTypes.h"

#include "assetdelivery/AssetPackInfoController.h"
#include "assetdelivery/AssetPackListController.h"
#include "assetdelivery/GameAssetManager.h"
#include "assetdelivery/GameAssetPack.h"
#include "assetdelivery/LoadingSceneTransition.h"
#include "assetdelivery/ProgressBar.h"

namespace kz {

void registerAssetDeliveryTypes() {
    // The string is given apart from the class, so renaming a class leaves its registered name
    // unchanged.
    registry().add<GameAssetManager>("GameAssetManager");
    registry().add<GameAssetPack>("GameAssetPack");
    registry().add<ProgressBar>("ProgressBar");
    registry().add<LoadingSceneTransition>("LoadingSceneTransition");
    registry().add<AssetPackInfoController>("AssetPackInfoController");
    registry().add<AssetPackListController>("AssetPackListController");
}

}  // namespace kz
