/*
 * Fills the pack screen's list before the first frame. onCreate looks up the GameAssetManager in
 * the world, and beforeFirstFrame goes through its pack names, copies the entry template for a
 * wanted name and hands the copy its pack through SetAssetPack.
 */
#include "assetdelivery/AssetPackListController.h"

#include "assetdelivery/AssetPackInfoController.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kz {

void AssetPackListController::reflect(TypeBuilder<AssetPackListController>& t) {
    t.field("assetPackEntryTemplate", &AssetPackListController::assetPackEntryTemplate)
        .field("assetPackListContent", &AssetPackListController::assetPackListContent);
}

void AssetPackListController::onCreate() {
    auto managers = gameObject().world().findObjectsOfType<GameAssetManager>();
    if (!managers.empty()) gameAssetManager = Ref<GameAssetManager>(managers.front());
    else log::error("Failed to find GameAssetManager");
}

void AssetPackListController::beforeFirstFrame() {
    GameAssetManager* manager = gameAssetManager.get();
    GameObject* entryTemplate = assetPackEntryTemplate.get();
    if (!manager || !entryTemplate) return;
    for (const std::string& name : manager->GetAssetPackNameList()) {
        // The manager returns install-time, fast-follow and on-demand names in one list. All
        // others are skipped here, so a list without "ondemand" leaves the screen with no entry.
        if (name != "ondemand") continue;
        Transform* parent = assetPackListContent ? &assetPackListContent->transform() : nullptr;
        GameObject& entry = gameObject().world().instantiate(*entryTemplate, parent, false);
        entry.transform().setLocalScale(Vec3(1, 1, 1));
        if (auto* info = entry.getComponent<AssetPackInfoController>())
            info->SetAssetPack(name, manager->IsSingleAssetBundleAssetPack(name));
    }
}

KZ_REGISTER_COMPONENT(AssetPackListController);

}  // namespace kz
