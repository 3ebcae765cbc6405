/*
 * Turns the object by an amount chosen from its name, which is compared again every frame, so a
 * renamed object changes behaviour at once.
 */
#include "intro/RotateClouds.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kz {

std::string RotateClouds::surfaceName = "Surface";
std::string RotateClouds::cloudsName = "Clouds";
std::string RotateClouds::skyBoxName = "SkyBoxRotatingCam";

void RotateClouds::eachFrame() {
    const std::string& name = gameObject().name();
    float s;
    if (name == cloudsName || name == skyBoxName) s = speed;
    else if (name == surfaceName) s = speed * 0.5f;
    else return;
    // Speed 1 over a 0.02 s frame gives -0.02°.
    const float step = -s * Time::deltaTime();
    transform().rotate(Vec3(0, step, 0), Space::Self);
    // The X turn uses the frame already turned about Y, so swapping the two calls changes the
    // path.
    transform().rotate(Vec3(step, 0, 0), Space::Self);
}

void RotateClouds::reflect(TypeBuilder<RotateClouds>& t) {
    t.field("speed", &RotateClouds::speed)
        .classWide("Surface", &RotateClouds::surfaceName)
        .classWide("Clouds", &RotateClouds::cloudsName)
        .classWide("SkyBoxRotatingCam", &RotateClouds::skyBoxName);
}

KZ_REGISTER_COMPONENT(RotateClouds);

}  // namespace kz
