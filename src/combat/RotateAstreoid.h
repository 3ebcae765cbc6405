#pragma once
// Tumbles an asteroid about its own axes: each frame `speed` × frame time degrees about its own
// Y axis (backwards), then the same about its own X axis. In game time, so a pause holds it.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class RotateAstreoid : public Component {
public:
    float speed = 2;  // degrees per second about each of the two axes

    void eachFrame() override;

    static void reflect(TypeBuilder<RotateAstreoid>& t);
};

}  // namespace kz
