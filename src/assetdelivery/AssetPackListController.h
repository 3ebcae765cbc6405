#pragma once
// The list of the pack screen: one entry (a copy of the entry template under the list's
// content object) for the pack the game needs before it can start, the on-demand "ondemand".
#include "assetdelivery/GameAssetManager.h"
#include "platform/core/Reflection.h"

namespace kz {

class AssetPackListController : public Component {
public:
    Ref<GameObject> assetPackEntryTemplate;
    Ref<GameObject> assetPackListContent;

    void onCreate() override;
    void beforeFirstFrame() override;

    static void reflect(TypeBuilder<AssetPackListController>& t);

private:
    Ref<GameAssetManager> gameAssetManager;
};

}  // namespace kz
