/*
 * Fills the showroom for one item and handles the choice of the current ship. createObj() rewires
 * the select button, hides the main menu, sets texts and pictures and replaces the model, then
 * Initaliaze() sets the status line and the button's label from the stored ship number.
 * sksAction() runs when the button is pressed and compares against the number Initaliaze() loaded.
 * Independently of this, eachFrame() turns the turntable and afterFrameSteps() ties drawing and
 * input to the showroom's position.
 */
#include "hangar/ShowRoom.h"

#include "shell/Turntable.h"
#include "localization/LocalizationManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/packages/Toast.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace kz {

namespace {
std::string text(const std::string& key) { return LocalizationManager::instance.GetText(key); }
// Labels the scene leaves unset are skipped.
void set(const Ref<RichText>& label, const std::string& value) {
    if (RichText* l = label.get()) l->setText(value);
}
}  // namespace

// The name, package and desc arguments are localization keys, not finished texts. A null itemPref
// is allowed: the texts change and the turntable stays empty.
void ShowRoom::createObj(bool isShip, const GameObject* itemPref, int itemNoUI, float scale, bool rotating,
                         const TextureRef& skill1_image, const TextureRef& skill2_image, const std::string& name,
                         const std::string& package, const std::string& desc, bool underDevelopment) {
    (void)isShip;  // the list item shows or hides the ship-only parts itself
    if (Button* b = sksButton.get()) {
        // Handlers left from the item shown before would also run on a press and store that item's
        // number.
        b->onClick.calls.clear();
        b->onClick.removeAllListeners();
        // itemNoUI is captured by value, so the button keeps selecting the item it was wired for
        // until the next createObj().
        b->onClick.addListener([self = Ref<ShowRoom>(this), itemNoUI] {
            if (ShowRoom* room = self.get()) room->sksAction(itemNoUI);
        });
    }
    // Just the opacity changes here; showMainMenu() sets it back to 1.
    if (CanvasGroup* menu = mainMenu.get()) menu->alpha = 0;
    m_rotating = rotating;
    // Turned on whatever the item is; MarketItem::createObj() hides the panel again afterwards for
    // items that are not ships.
    if (GameObject* skills = Skills_RL.get()) skills->setActive(true);
    if (Image* i = skill_image1.get()) i->sprite = skill1_image;
    if (Image* i = skill_image2.get()) i->sprite = skill2_image;
    set(nameTv, text(name));
    set(packageTv, text(package));
    set(descTv, text(desc));
    GameObject* turntable = market_rotate.get();
    if (turntable) clearTurntable(*turntable);
    // Number 2, for example, reads "ship2_sn1" and "ship2_sn2" for the names, "ship2_sd1" and
    // "ship2_sd2" for the descriptions. A fourth ship would need this range widened as well as its
    // texts added.
    if (itemNoUI >= 1 && itemNoUI <= 3) {
        // Skill texts by ship number; other items leave the last ship's.
        const std::string ship = "ship" + std::to_string(itemNoUI);
        set(skill_name1, text(ship + "_sn1"));
        set(skill_name2, text(ship + "_sn2"));
        set(skill_desc1, text(ship + "_sd1"));
        set(skill_desc2, text(ship + "_sd2"));
    }
    // Without a turntable or a template clone stays empty, and eachFrame() then leaves the
    // turntable still.
    clone = {};
    if (turntable && itemPref) clone = Ref<GameObject>(&placeOnTurntable(*turntable, *itemPref, scale));
    Initaliaze(underDevelopment, itemNoUI);
}

void ShowRoom::Initaliaze(bool underDevelopment, int itemNoUI) {
    if (Button* b = sksButton.get()) b->gameObject().setActive(!underDevelopment);
    // Read again for each item shown, since sksAction() relies on it. The default 0 matches no
    // item, as numbers start at 1, so before the first choice every ship is labelled "use".
    saved_item_No = store().getInt("CurrentShip", 0);
    set(priceTv, "");
    // An unfinished item keeps the empty label set above and has its button hidden.
    if (underDevelopment) {
        set(itemInfo, text("coming_soon"));
        return;
    }
    set(itemInfo, text("purchased"));
    set(priceTv, text(itemNoUI == saved_item_No ? "selected" : "use"));
}

void ShowRoom::showMainMenu() {
    if (CanvasGroup* menu = mainMenu.get()) menu->alpha = 1;
}

// With ship 2 stored, pressing on ship 2 just shows the toast, while pressing on ship 3 stores 3
// and changes the label to "selected".
void ShowRoom::sksAction(int shipNoUI) {
    if (shipNoUI == saved_item_No) {
        Toast::show(text("alreadyselected"), 2, ToastPosition::Center, 1);
        return;
    }
    store().setInt("CurrentShip", shipNoUI);
    // Kept in step with the store, so a second press on the same ship is recognised without
    // reading it again.
    saved_item_No = shipNoUI;
    set(priceTv, text("selected"));
}

// The position is relative to the parent, so moving the parent does not change the answer.
bool ShowRoom::inView() const { return transform().localPosition() == Vec3(0, 0, 0); }

void ShowRoom::eachFrame() {
    // The turntable is turned, not the model, by 50 degrees per second whatever the frame rate: a
    // frame of 0.1 s gives 5 degrees.
    if (m_rotating && clone)
        if (GameObject* turntable = market_rotate.get())
            turntable->transform().rotate(Vec3(0, 1, 0), 50 * Time::deltaTime(), Space::Self);
}

void ShowRoom::afterFrameSteps() {
    // Parked out of view it may still overlap the screen (the hidden place is only 500 units up):
    // there it is neither drawn nor takes the pointer.
    if (CanvasGroup* group = getComponent<CanvasGroup>()) {
        // All three values are rewritten on every call, so a change made to this group elsewhere
        // does not last.
        const bool shown = inView();
        group->alpha = shown ? 1.f : 0.f;
        group->interactable = shown;
        group->blocksRaycasts = shown;
    }
}

// The values the showroom works out for itself (m_rotating, saved_item_No, clone) are listed as
// state, the references to scene objects as fields.
void ShowRoom::reflect(TypeBuilder<ShowRoom>& t) {
    t.field("market_rotate", &ShowRoom::market_rotate)
        .field("mainMenu", &ShowRoom::mainMenu)
        .field("nameTv", &ShowRoom::nameTv)
        .field("packageTv", &ShowRoom::packageTv)
        .field("descTv", &ShowRoom::descTv)
        .field("priceTv", &ShowRoom::priceTv)
        .field("sksButton", &ShowRoom::sksButton)
        .field("itemInfo", &ShowRoom::itemInfo)
        .field("Skills_RL", &ShowRoom::Skills_RL)
        .field("skill_name1", &ShowRoom::skill_name1)
        .field("skill_desc1", &ShowRoom::skill_desc1)
        .field("skill_image1", &ShowRoom::skill_image1)
        .field("skill_name2", &ShowRoom::skill_name2)
        .field("skill_desc2", &ShowRoom::skill_desc2)
        .field("skill_image2", &ShowRoom::skill_image2)
        .state("m_rotating", &ShowRoom::m_rotating)
        .state("saved_item_No", &ShowRoom::saved_item_No)
        .state("clone", &ShowRoom::clone)
        .op("sksAction", &ShowRoom::sksAction)
        .op("showMainMenu", &ShowRoom::showMainMenu);
}

KZ_REGISTER_COMPONENT(ShowRoom);

}  // namespace kz
