/*
 * Turns a press on a list button into a filled showroom. The references to the application
 * manager, the navigator and the showroom are looked up before the first frame, or on the press
 * itself if that comes earlier. createObj() then brings the showroom up, hands it this item's data
 * and corrects which parts are visible.
 */
#include "hangar/MarketItem.h"

#include "hangar/MarketNavigator.h"
#include "hangar/ShowRoom.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "shell/ApplicationManager.h"

namespace kz {

void MarketItem::beforeFirstFrame() { findHangar(); }

void MarketItem::findHangar() {
    apm = Ref<ApplicationManager>(world().findObjectOfType<ApplicationManager>(true));
    marketNavigator = Ref<MarketNavigator>(world().findObjectOfType<MarketNavigator>(true));
    // The showroom is reached through the application manager's showRoom object, so without a
    // manager it stays unset and createObj() reports the error.
    if (ApplicationManager* a = apm.get())
        if (GameObject* room = a->showRoom.get()) showRoom = Ref<ShowRoom>(room->getComponent<ShowRoom>());
}

void MarketItem::createObj() {
    if (!showRoom) findHangar();  // pressed before its first frame (the navigator, a script)
    ApplicationManager* a = apm.get();
    ShowRoom* room = showRoom.get();
    if (!a || !room) {
        log::error("MarketItem \"{}\": the scene has no application manager with a showroom", gameObject().name());
        return;
    }
    a->showShowRoom();
    // The navigator steps on from this number and uses it as a position in its button list. The
    // third button should therefore carry itemNoUI 3, or next would go on from the wrong place.
    if (MarketNavigator* n = marketNavigator.get()) n->currentItemNo = itemNoUI;
    room->createObj(isShip, itemPref.get(), itemNoUI, scale, rotating, skill1_image, skill2_image, itemName, package, desc,
                    underDevelopment);
    // These two lines must follow room->createObj(), which turns the skills panel on for every
    // item and the select button on for every finished one. A finished item that is not a ship
    // gets both hidden again here.
    if (GameObject* skills = room->Skills_RL.get()) skills->setActive(isShip);
    if (Button* select = room->sksButton.get()) select->gameObject().setActive(isShip && !underDevelopment);
}

void MarketItem::reflect(TypeBuilder<MarketItem>& t) {
    t.state("showRoom", &MarketItem::showRoom)
        .state("apm", &MarketItem::apm)
        .field("itemPref", &MarketItem::itemPref)
        .field("skill1_image", &MarketItem::skill1_image)
        .field("skill2_image", &MarketItem::skill2_image)
        .field("underDevelopment", &MarketItem::underDevelopment)
        .field("scale", &MarketItem::scale)
        .field("itemName", &MarketItem::itemName)
        .field("desc", &MarketItem::desc)
        .field("package", &MarketItem::package)
        .field("itemNoUI", &MarketItem::itemNoUI)
        .field("rotating", &MarketItem::rotating)
        .field("isShip", &MarketItem::isShip)
        .state("marketNavigator", &MarketItem::marketNavigator)
        .op("createObj", &MarketItem::createObj);
}

KZ_REGISTER_COMPONENT(MarketItem);

}  // namespace kz
