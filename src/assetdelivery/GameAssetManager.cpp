/*
 * Holds the pack names by delivery kind together with the bundles and sprites loaded at run time.
 * The name lists come in as reflected fields, loaders hand over bundles through AddAssetBundle,
 * and GetAssetBundleForName finds them again by pack name. Adding a sprite also calls the
 * listeners registered in newSpriteEvent.
 */
#include "assetdelivery/GameAssetManager.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kz {

void GameAssetManager::reflect(TypeBuilder<GameAssetManager>& t) {
    t.field("discreteAssetNameList", &GameAssetManager::discreteAssetNameList)
        .field("installtimeAssetPackNameList", &GameAssetManager::installtimeAssetPackNameList)
        .field("fastfollowAssetPackNameList", &GameAssetManager::fastfollowAssetPackNameList)
        .field("ondemandAssetPackNameList", &GameAssetManager::ondemandAssetPackNameList)
        .field("discreteAssetPackName", &GameAssetManager::discreteAssetPackName)
        .state("assetBundles", &GameAssetManager::loadedBundleNames);
}

void GameAssetManager::onCreate() {
    gameObject().world().dontDestroyOnLoad(gameObject());
    assetBundles.clear();
    spriteAssets.clear();
    newSpriteEvent.clear();
}

std::vector<std::string> GameAssetManager::GetAssetPackNameList() const {
    std::vector<std::string> out = installtimeAssetPackNameList;
    out.insert(out.end(), fastfollowAssetPackNameList.begin(), fastfollowAssetPackNameList.end());
    out.insert(out.end(), ondemandAssetPackNameList.begin(), ondemandAssetPackNameList.end());
    return out;
}

void GameAssetManager::AddAssetBundle(const std::string& name, std::shared_ptr<AssetBundle> bundle) {
    // emplace leaves an existing entry alone, so a second bundle under the same name is logged and
    // dropped while the first one stays in use.
    if (!assetBundles.emplace(name, std::move(bundle)).second) {
        log::error("GameAssetManager: the asset bundle \"{}\" is already loaded", name);
        return;
    }
    loadedBundleNames.push_back(name);
}

std::shared_ptr<AssetBundle> GameAssetManager::GetAssetBundleForName(const std::string& name) const {
    auto it = assetBundles.find(name);
    return it == assetBundles.end() ? nullptr : it->second;
}

void GameAssetManager::AddSpriteAsset(const std::string& path, TextureRef image) {
    spriteAssets.insert_or_assign(path, std::move(image));
    // The sprite is stored first so that a listener can already find it. Listeners must not add to
    // or remove from newSpriteEvent here, since that would invalidate the loop's iterators.
    for (auto& listener : newSpriteEvent) listener();
}

TextureRef GameAssetManager::GenerateSpriteFromRawImage(const std::string& bytes) {
    std::string error;
    auto t = Texture::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "image", error);
    if (!t) log::warning("GameAssetManager: {}", error);
    return t;
}

KZ_REGISTER_COMPONENT(GameAssetManager);

}  // namespace kz
