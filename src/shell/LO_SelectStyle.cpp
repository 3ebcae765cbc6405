/*
 * Writes the picked template name into the loading screen's static field, so the choice outlives
 * this component and its scene.
 */
#include "shell/LO_SelectStyle.h"

#include "shell/LO_LoadingScreen.h"

namespace kz {

void LO_SelectStyle::SetStyle(std::string templateName) { LO_LoadingScreen::templateName = std::move(templateName); }

void LO_SelectStyle::reflect(TypeBuilder<LO_SelectStyle>& t) { t.op("SetStyle", &LO_SelectStyle::SetStyle); }

KZ_REGISTER_COMPONENT(LO_SelectStyle);

}  // namespace kz
