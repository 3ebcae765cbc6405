/*
 * Runs the main menu's back key, quit dialog and showroom, and seeds the settings store on a first
 * run. The showroom is shown and hidden by moving its root rather than by switching it off, so its
 * local position doubles as the flag that says whether it is on screen. quitMenu reads that
 * position and hideShowRoom changes it, which makes their order in eachFrame matter.
 */
#include "shell/ApplicationManager.h"

#include "platform/anim/Animator.h"
#include "platform/core/Messages.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Canvas.h"
#include "shell/MenuManager.h"
#include "shell/Turntable.h"

namespace kz {

bool ApplicationManager::pencere = false;

namespace {
// Where the showroom waits while it is not on screen.
const Vec3 kShowRoomHidden{0, 500, 0};
}  // namespace

void ApplicationManager::onCreate() {
    SettingsStore& s = store();
    // A missing key reads as 0, which marks a first run. Later runs find 1 and leave the stored
    // progress alone.
    if (s.getInt("HasPlayed", 0) == 0) {
        // First run: the defaults, in this order.
        s.setInt("HasPlayed", 1);
        s.setInt("MevcutGemi", 1);
        s.setInt("ship1", 1);
        s.setInt("Gemi2", 0);
        s.setInt("Gemi3", 0);
        s.setInt("Mission1Gecildi", 0);
        s.setInt("Mission2Gecildi", 0);
        s.setInt("Mission3Gecildi", 0);
        s.setInt("Mission4Gecildi", 0);
    }
    Time::setTargetFrameRate(60);
}

void ApplicationManager::eachFrame() {
    if (Input::getKeyDown(Key::Escape)) {
        // quitMenu must come first, as it checks whether the showroom is still at the origin. If
        // the room were moved away before that, one key press would both close the showroom and
        // toggle the quit dialog.
        quitMenu();
        hideShowRoom();
    }
}

void ApplicationManager::Quit() { Engine::current().requestQuit(); }

void ApplicationManager::quitMenu() {
    if (GameObject* room = showRoom.get(); room && room->transform().localPosition() == Vec3(0, 0, 0))
        return;  // the showroom is on screen; the back key only hides it
    if (MenuManager* menu = menuManager.get()) {
        if (GameObject* settings = menu->settingsMenu.get())
            if (Animator* a = settings->getComponent<Animator>(); a && a->getBool("open"))
                return;  // the settings menu closes itself on the same key
    }
    // The flag flips even without a dialog object. Two presses in a row therefore open the dialog
    // and close it again.
    pencere = !pencere;
    if (GameObject* dialog = cıkış.get()) dialog->setActive(pencere);
}

// The exact origin set here is what quitMenu compares against, so the two must change together.
void ApplicationManager::showShowRoom() {
    if (GameObject* room = showRoom.get()) room->transform().setLocalPosition({0, 0, 0});
}

// Runs on every back key press, also when the showroom is already hidden; the move then changes
// nothing, but the message is sent again.
void ApplicationManager::hideShowRoom() {
    if (GameObject* room = showRoom.get()) {
        room->transform().setLocalPosition(kShowRoomHidden);
        // The showroom gives the main menu back (the hangar builds on the shell, so it is told
        // by name).
        kz::sendMessage(*room, "showMainMenu");
    }
    // Outside the room check, so the turntable is cleared even when no showroom is set.
    DestroyRotaterShips();
}

// Takes one child off the turntable per call, which fits a turntable that carries a single item.
void ApplicationManager::DestroyRotaterShips() {
    if (GameObject* turntable = market_rotate.get()) removeFirstChild(*turntable);
}

void ApplicationManager::reflect(TypeBuilder<ApplicationManager>& t) {
    t.field("cıkış", &ApplicationManager::cıkış)
        .field("showRoom", &ApplicationManager::showRoom)
        .field("market_rotate", &ApplicationManager::market_rotate)
        .field("menuManager", &ApplicationManager::menuManager)
        .field("ship1", &ApplicationManager::ship1)
        .field("ship2", &ApplicationManager::ship2)
        .field("ship3", &ApplicationManager::ship3)
        .classWide("pencere", &ApplicationManager::pencere)
        .op("Quit", &ApplicationManager::Quit)
        .op("quitMenu", &ApplicationManager::quitMenu)
        .op("showShowRoom", &ApplicationManager::showShowRoom)
        .op("hideShowRoom", &ApplicationManager::hideShowRoom)
        .op("DestroyRotaterShips", &ApplicationManager::DestroyRotaterShips);
}

KZ_REGISTER_COMPONENT(ApplicationManager);

}  // namespace kz
