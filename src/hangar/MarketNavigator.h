#pragma once
// Steps through the items of the hangar's open tab with next and previous (wrapping round),
// showing each by pressing its list button. The list buttons of the ships and technologies
// tabs are collected before the first frame.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kz {

class ApplicationManager;
class Button;

class MarketNavigator : public Component {
public:
    Ref<GameObject> shipsContent, techologiesContent, fragmentsContent;

private:
    std::vector<Ref<Button>> shipButtons, technologyButtons;

public:
    std::vector<Ref<Button>> fragmentButtons;

private:
    int shipsCount = 0, technoCount = 0, fragmentCount = 0;

public:
    int currentItemNo = 1;

private:
    int itemCount = 0;

public:
    Ref<ApplicationManager> applicationManager;

    void beforeFirstFrame() override;
    void eachFrame() override { setCount(); }

    void nextItem();
    void prevItem();
    void resetPosition() { currentItemNo = 1; }
    void setPreviewInfo();
    void setCount();

    int itemsOfOpenTab() const { return itemCount; }

    static void reflect(TypeBuilder<MarketNavigator>& t);
};

}  // namespace kz
