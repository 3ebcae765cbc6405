/*
 * Input is gathered into a distance and two angles during the frame, and the camera is placed from
 * them only afterwards. The position is computed from scratch each time, so no error builds up and
 * a moving target is followed without extra work.
 */
#include "flight/CameraController.h"

#include "platform/input/Input.h"

#include <algorithm>

namespace kz {

namespace {
constexpr int kRightMouseButton = 1;
constexpr float kMinDistance = 4, kMaxDistance = 20;
}  // namespace

void CameraController::eachFrame() {
    const float wheel = Input::getAxis("Mouse ScrollWheel");
    if (wheel > 0) distance += 1;
    else if (wheel < 0) distance -= 1;
    // Runs even without wheel input, so the initial distance of 0 becomes 4 on the first frame.
    distance = std::clamp(distance, kMinDistance, kMaxDistance);
    if (Input::getMouseButton(kRightMouseButton)) {
        currentXY.x += Input::getAxis("Mouse X") * sensitivityX;
        currentXY.y = std::clamp(currentXY.y - Input::getAxis("Mouse Y") * sensitivityY, LIMIT_Y_MIN, LIMIT_Y_MAX);
    }
}

void CameraController::afterFrameSteps() {
    if (!targetlook) return;
    const Vec3 centre = targetlook->transform().position();
    // With both angles 0 and a distance of 10, the camera lands at centre + (0, 0, -10).
    transform().setPosition(centre + quatFromEuler({currentXY.y, currentXY.x, 0}) * Vec3(0, 0, -distance));
    transform().lookAt(centre);
}

void CameraController::reflect(TypeBuilder<CameraController>& t) {
    t.field("targetlook", &CameraController::targetlook)
        .field("distance", &CameraController::distance)
        .field("sensitivityX", &CameraController::sensitivityX)
        .field("sensitivityY", &CameraController::sensitivityY)
        .state("currentXY", &CameraController::currentXY);
}

KZ_REGISTER_COMPONENT(CameraController);

}  // namespace kz
