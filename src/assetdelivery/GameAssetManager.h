#pragma once
// Names the game's asset packs by delivery kind and keeps the asset bundles that have been
// loaded. Lives on across scene loads (its object is "GameAssetManager"), so the pack screen
// and later scenes find it.
#include "platform/assetpacks/AssetPackService.h"
#include "platform/core/Reflection.h"
#include "platform/render/Texture.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kz {

class GameAssetManager : public Component {
public:
    std::vector<std::string> discreteAssetNameList;
    std::vector<std::string> installtimeAssetPackNameList;
    std::vector<std::string> fastfollowAssetPackNameList;
    std::vector<std::string> ondemandAssetPackNameList;
    std::string discreteAssetPackName;

    using AssetBundleMap = std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>>;
    using SpriteMap = std::map<std::string, TextureRef, std::less<>>;
    using Event = std::vector<std::function<void()>>;

    void onCreate() override;

    std::vector<std::string> GetAssetPackNameList() const;
    std::vector<std::string> GetAssetBundleNameList() const { return GetAssetPackNameList(); }
    const std::vector<std::string>& GetDiscreteAssetNameList() const { return discreteAssetNameList; }
    bool IsSingleAssetBundleAssetPack(const std::string& name) const { return name != discreteAssetPackName; }
    void AddAssetBundle(const std::string& name, std::shared_ptr<AssetBundle> bundle);
    std::shared_ptr<AssetBundle> GetAssetBundleForName(const std::string& name) const;
    void AddSpriteAsset(const std::string& path, TextureRef image);
    // Decodes encoded image bytes into a picture covering the whole texture; none when they do not decode.
    static TextureRef GenerateSpriteFromRawImage(const std::string& bytes);

    const AssetBundleMap& AssetBundles() const { return assetBundles; }
    const SpriteMap& SpriteAssets() const { return spriteAssets; }
    Event& NewSpriteEvent() { return newSpriteEvent; }

    static void reflect(TypeBuilder<GameAssetManager>& t);

private:
    AssetBundleMap assetBundles;
    SpriteMap spriteAssets;
    Event newSpriteEvent;
    std::vector<std::string> loadedBundleNames;  // for the dump
};

}  // namespace kz
