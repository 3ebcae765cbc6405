#pragma once
// The main menu's application manager: writes the first-run defaults, asks for 60 frames a
// second, and handles the back key (quit dialog, then the showroom).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class MenuManager;

class ApplicationManager : public Component {
public:
    Ref<GameObject> cıkış;          // the quit dialog
    Ref<GameObject> showRoom;       // root of the ship showroom
    Ref<GameObject> market_rotate;  // the turntable that carries the shown item
    Ref<MenuManager> menuManager;
    Ref<GameObject> ship1, ship2, ship3;  // ship images; nothing reads them

    // The quit dialog's open flag. Class-wide, so it keeps its value across scene loads.
    static bool pencere;

    void onCreate() override;
    void eachFrame() override;

    void Quit();
    void quitMenu();
    void showShowRoom();
    void hideShowRoom();
    void DestroyRotaterShips();

    static void reflect(TypeBuilder<ApplicationManager>& t);
};

}  // namespace kz
