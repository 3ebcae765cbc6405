/*
 * Fills the type registry with the intro's components, pairing a C++ class with the string that
 * names it. The includes are needed because add<T>() takes the class itself as its template
 * argument.
 */
#include "intro/IntroTypes.h"

#include "intro/ChassisController.h"
#include "intro/Clouds.h"
#include "intro/CommanderSpeaker.h"
#include "intro/Jeep.h"
#include "intro/JespassSound.h"
#include "intro/LaunchCallouts.h"
#include "intro/Launcher.h"
#include "intro/Lighting.h"
#include "intro/RobotAnim.h"
#include "intro/RotateAroundAxis.h"
#include "intro/RotateClouds.h"
#include "intro/RotateSiren.h"
#include "intro/TransporterHeli.h"

namespace kz {

// The strings are separate from the class names, so renaming a class in C++ leaves its registered
// name as it was. Changing a string, however, breaks scene data that still uses the old one.
void registerIntroTypes() {
    registry().add<RotateAroundAxis>("RotateAroundAxis");
    registry().add<Jeep>("Jeep");
    registry().add<JespassSound>("JespassSound");
    registry().add<Launcher>("Launcher");
    registry().add<TransporterHeli>("TransporterHeli");
    registry().add<CommanderSpeaker>("CommanderSpeaker");
    registry().add<Lighting>("Lighting");
    registry().add<RotateSiren>("RotateSiren");
    registry().add<Clouds>("Clouds");
    registry().add<RotateClouds>("RotateClouds");
    registry().add<RobotAnim>("RobotAnim");
    registry().add<ChassisController>("ChassisController");
    registry().add<LaunchCallouts>("LaunchCallouts");
}

}  // namespace kz
