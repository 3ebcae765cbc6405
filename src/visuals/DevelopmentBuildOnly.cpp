/*
 * Asks once, at creation, whether this is a development build and deactivates the object if it is
 * not.
 */
#include "visuals/DevelopmentBuildOnly.h"

#include "platform/app/Application.h"
#include "platform/core/GameObject.h"

namespace kz {

void DevelopmentBuildOnly::onCreate() {
    if (!Application::isDevelopmentBuild()) gameObject().setActive(false);
}

KZ_REGISTER_COMPONENT(DevelopmentBuildOnly);

}  // namespace kz
