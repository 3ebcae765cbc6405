/*
 * Moves through the open tab by number and shows an item by invoking its list button's click
 * handlers, so stepping and clicking take the same path. The button lists are filled once,
 * setCount() refreshes the count of the open tab every frame, and nextItem() and prevItem() change
 * currentItemNo before setPreviewInfo() does the press. A pressed MarketItem writes its own number
 * back into currentItemNo.
 */
#include "hangar/MarketNavigator.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "shell/ApplicationManager.h"

namespace kz {

namespace {
// The buttons of a tab: those on the first child of its content object and its active
// descendants, in hierarchy order.
std::vector<Ref<Button>> buttonsOf(const Ref<GameObject>& content) {
    std::vector<Ref<Button>> out;
    GameObject* c = content.get();
    // An unset content object or one without children gives an empty list; child(0) below relies
    // on this check.
    if (!c || c->transform().childCount() == 0) return out;
    for (Button* b : c->transform().child(0)->gameObject().getComponentsInChildren<Button>(false))
        out.emplace_back(b);
    return out;
}

// An unset reference counts as a closed tab, and so does a tab whose parent is inactive.
bool openTab(const Ref<GameObject>& content) { return content && content->activeInHierarchy(); }

// Item numbers start at 1 and the list at 0, so n = 3 presses buttons[2]. Numbers outside the list
// are ignored.
void pressItem(const std::vector<Ref<Button>>& buttons, int n) {
    if (n < 1 || n > static_cast<int>(buttons.size())) return;
    if (Button* b = buttons[n - 1].get()) b->onClick.invoke(b->gameObject());
}
}  // namespace

// The lists are not refreshed later: a button added or activated after this point is neither
// counted nor reached by stepping.
void MarketNavigator::beforeFirstFrame() {
    shipButtons = buttonsOf(shipsContent);
    shipsCount = static_cast<int>(shipButtons.size());
    technologyButtons = buttonsOf(techologiesContent);
    technoCount = static_cast<int>(technologyButtons.size());
}

// With no tab open the last count is kept.
void MarketNavigator::setCount() {
    // A later open tab overrides an earlier one.
    if (openTab(shipsContent)) itemCount = shipsCount;
    if (openTab(techologiesContent)) itemCount = technoCount;
    if (openTab(fragmentsContent)) itemCount = fragmentCount;
}

// Of 5 items, 3 leads to 4 and 5 leads back to 1. The wrap tests for equality, so it relies on
// currentItemNo lying between 1 and itemCount; resetPosition() puts it back to 1.
void MarketNavigator::nextItem() {
    currentItemNo = currentItemNo == itemCount ? 1 : currentItemNo + 1;
    setPreviewInfo();
}

void MarketNavigator::prevItem() {
    // The mirror of nextItem(): of 5 items, 1 leads to 5 and 4 leads to 3.
    currentItemNo = currentItemNo == 1 ? itemCount : currentItemNo - 1;
    setPreviewInfo();
}

void MarketNavigator::setPreviewInfo() {
    // This comes before the press because the press places the next model on the turntable.
    if (ApplicationManager* a = applicationManager.get()) a->DestroyRotaterShips();
    if (openTab(shipsContent)) pressItem(shipButtons, currentItemNo);
    if (openTab(techologiesContent)) pressItem(technologyButtons, currentItemNo);
    if (openTab(fragmentsContent)) pressItem(fragmentButtons, currentItemNo);
}

void MarketNavigator::reflect(TypeBuilder<MarketNavigator>& t) {
    t.field("shipsContent", &MarketNavigator::shipsContent)
        .field("techologiesContent", &MarketNavigator::techologiesContent)
        .field("fragmentsContent", &MarketNavigator::fragmentsContent)
        .state("shipButtons", &MarketNavigator::shipButtons)
        .state("technologyButtons", &MarketNavigator::technologyButtons)
        .field("fragmentButtons", &MarketNavigator::fragmentButtons)
        .state("shipsCount", &MarketNavigator::shipsCount)
        .state("technoCount", &MarketNavigator::technoCount)
        .state("fragmentCount", &MarketNavigator::fragmentCount)
        .field("currentItemNo", &MarketNavigator::currentItemNo)
        .state("itemCount", &MarketNavigator::itemCount)
        .field("applicationManager", &MarketNavigator::applicationManager)
        .op("nextItem", &MarketNavigator::nextItem)
        .op("prevItem", &MarketNavigator::prevItem)
        .op("resetPosition", &MarketNavigator::resetPosition)
        .op("setPreviewInfo", &MarketNavigator::setPreviewInfo)
        .op("setCount", &MarketNavigator::setCount);
}

KZ_REGISTER_COMPONENT(MarketNavigator);

}  // namespace kz
