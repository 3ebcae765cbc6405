/*
 * Adds three component types to the registry, each under the string of its class name.
 */
#include "visuals/VisualsTypes.h"

#include "visuals/Blink.h"
#include "visuals/Shatter.h"
#include "visuals/rotation2.h"

namespace kz {

void registerVisualsTypes() {
    registry().add<rotation2>("rotation2");
    registry().add<Blink>("Blink");
    registry().add<Shatter>("Shatter");
}

}  // namespace kz
