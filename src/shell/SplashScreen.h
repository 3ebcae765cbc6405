#pragma once
// The splash screen: shows for 4 s, then opens the intro on a first run or the main menu once
// the rocket launch has been seen (or skipped).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class SplashScreen : public Component {
public:
    void beforeFirstFrame() override;
    void startGame();

    static void reflect(TypeBuilder<SplashScreen>& t);

private:
    int i = 0;  // "RocketLaunched" as read before the first frame
};

}  // namespace kz
