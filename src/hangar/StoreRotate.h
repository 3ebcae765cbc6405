#pragma once
// Turns its object steadily about its own vertical axis (the hangar's turntables, the menu's
// planet).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class StoreRotate : public Component {
public:
    float speed = 20;  // degrees per second

    void eachFrame() override;

    static void reflect(TypeBuilder<StoreRotate>& t);
};

}  // namespace kz
