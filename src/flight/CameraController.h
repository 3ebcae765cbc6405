#pragma once
// An orbit viewer: the wheel zooms between 4 and 20 units, dragging with the right mouse button
// orbits around `targetlook` (the vertical angle limited to ±50°); after all frame steps the
// camera is placed on its orbit and looks at the target.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class CameraController : public Component {
public:
    static constexpr float LIMIT_Y_MIN = -50;  // degrees
    static constexpr float LIMIT_Y_MAX = 50;

    Ref<GameObject> targetlook;
    float distance = 0;
    float sensitivityX = 0;
    float sensitivityY = 0;

private:
    Vec2 currentXY{0, 0};  // x: horizontal orbit angle, y: vertical orbit angle, degrees

public:
    void eachFrame() override;
    void afterFrameSteps() override;

    static void reflect(TypeBuilder<CameraController>& t);
};

}  // namespace kz
