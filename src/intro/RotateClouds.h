#pragma once
// Slow drift of the sky: an object named "Clouds" or "SkyBoxRotatingCam" turns in its own frame
// by -speed degrees per second about Y, then about X; one named "Surface" does the same at half
// the speed; any other object stays still.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

class RotateClouds : public Component {
public:
    float speed = 1;

    // The object names that pick the behaviour.
    static std::string surfaceName;
    static std::string cloudsName;
    static std::string skyBoxName;

    void eachFrame() override;

    static void reflect(TypeBuilder<RotateClouds>& t);
};

}  // namespace kz
