/*
 * Passes a scene name on to the loading screen's gate; the screen template is whichever
 * LO_LoadingScreen::templateName holds at that moment.
 */
#include "shell/LO_LoadScene.h"

#include "shell/LO_LoadingScreen.h"

namespace kz {

void LO_LoadScene::ChangeToScene(std::string sceneName) { LO_LoadingScreen::LoadScene(sceneName); }

void LO_LoadScene::reflect(TypeBuilder<LO_LoadScene>& t) { t.op("ChangeToScene", &LO_LoadScene::ChangeToScene); }

KZ_REGISTER_COMPONENT(LO_LoadScene);

}  // namespace kz
