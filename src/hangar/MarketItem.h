#pragma once
// A button of the hangar's list: pressing it brings up the showroom with this item (a ship or
// another hangar item) and tells the navigator where next and previous go on from.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

#include <string>

namespace kz {

class ApplicationManager;
class MarketNavigator;
class ShowRoom;

class MarketItem : public Component {
private:
    Ref<ShowRoom> showRoom;
    Ref<ApplicationManager> apm;

public:
    Ref<GameObject> itemPref;  // template of the item's model
    TextureRef skill1_image, skill2_image;
    bool underDevelopment = false;  // announced, not selectable
    float scale = 1;
    std::string itemName, desc, package;  // localization keys
    int itemNoUI = 1;                     // 1-based; for ships the number stored in "CurrentShip"
    bool rotating = true;
    bool isShip = true;

private:
    Ref<MarketNavigator> marketNavigator;

public:
    void beforeFirstFrame() override;
    void createObj();

    static void reflect(TypeBuilder<MarketItem>& t);

private:
    void findHangar();
};

}  // namespace kz
