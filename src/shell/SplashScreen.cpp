#include "shell/SplashScreen.h"

#include "platform/core/Engine.h"
#include "platform/store/StoreSystem.h"

namespace kz {

void SplashScreen::beforeFirstFrame() {
    // Taken once: a change of the key during the wait does not change the road.
    i = store().getInt("RocketLaunched", 0);
    invoke("startGame", 4.f);
}

void SplashScreen::startGame() { scenes().loadScene(i != 0 ? "MainMenu" : "ToHelicopter"); }

void SplashScreen::reflect(TypeBuilder<SplashScreen>& t) {
    t.state("i", &SplashScreen::i).op("startGame", &SplashScreen::startGame);
}

KZ_REGISTER_COMPONENT(SplashScreen);

}  // namespace kz
