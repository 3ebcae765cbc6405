// The back key in the main menu: the quit dialog, the showroom and the settings menu.
#include "platform/anim/Animator.h"
#include "shell/ApplicationManager.h"
#include "shell/MenuManager.h"
#include "support/GameFixture.h"

using namespace kz;
using kz::test::Game;

namespace {

class MainMenuBack : public ::testing::Test {
protected:
    // The lookups are here and not in a constructor because a failed ASSERT returns from its
    // function, which C++ does not allow in a constructor. GoogleTest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(game.load("MainMenu"));
        game.frames(2);
        dialog = game.find("Canvas/QuitDialog");
        room = game.find("Canvas/ShowRoom");
        turntable = game.find("Canvas/ShowRoom/Rotater");
        settings = game.find("Canvas/SettingsMenu")->getComponent<Animator>();
        app = game.find("ApplicationManager")->getComponent<ApplicationManager>();
        ASSERT_TRUE(dialog && room && turntable && settings && app);
    }

    Game game;
    GameObject* dialog = nullptr;
    GameObject* room = nullptr;
    GameObject* turntable = nullptr;
    Animator* settings = nullptr;
    ApplicationManager* app = nullptr;
};

}  // namespace

TEST_F(MainMenuBack, OpensThenClosesTheQuitDialog) {
    EXPECT_FALSE(dialog->activeSelf());
    game.press(Key::Escape);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_TRUE(ApplicationManager::pencere);
    // No new press happens in these frames, so a key read as held down would toggle the dialog
    // again and fail here.
    game.frames(3);  // holding or releasing the key does nothing more
    EXPECT_TRUE(dialog->activeSelf());
    game.press(Key::Escape);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(ApplicationManager::pencere);
}

// The showroom is shown and hidden by position, at the origin or 500 up, so the test compares
// positions and not the active state.
TEST_F(MainMenuBack, WithTheShowroomOnScreenOnlyHidesTheShowroom) {
    game.engine.world().create("ShipOnTurntable", &turntable->transform());
    // With two items on the turntable, the test can tell removing the first from clearing them
    // all.
    game.engine.world().create("Second", &turntable->transform());
    app->showShowRoom();
    EXPECT_EQ(room->transform().localPosition(), Vec3(0, 0, 0));
    game.press(Key::Escape);
    game.frames(1);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(ApplicationManager::pencere);
    EXPECT_EQ(room->transform().localPosition(), Vec3(0, 500, 0));
    // Has to be an ASSERT, since the next line indexes the list.
    ASSERT_EQ(turntable->transform().children().size(), 1u) << "the first item on the turntable goes";
    EXPECT_EQ(turntable->transform().children()[0]->gameObject().name(), "Second");
}

TEST_F(MainMenuBack, ClosingTheOpenSettingsMenuLeavesTheQuitDialogAlone) {
    // Opens the menu through its animator alone, so the flag and the dialog are untouched. The
    // first press is used up by closing it, and only the second reaches the dialog.
    settings->setBool("open", true);
    game.press(Key::Escape);
    EXPECT_FALSE(settings->getBool("open")) << "the settings menu closes on back";
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(ApplicationManager::pencere);
    game.press(Key::Escape);
    EXPECT_TRUE(dialog->activeSelf());
}

// The press goes by the flag and not by what is on screen: with the flag true and the dialog
// hidden, the first press only clears the flag, and the second sets it and shows the dialog.
TEST_F(MainMenuBack, AFlagSetElsewhereIsClearedByTheNextPress) {
    // A panel opening flips the flag without touching the dialog.
    ApplicationManager::pencere = true;
    game.press(Key::Escape);
    EXPECT_FALSE(ApplicationManager::pencere);
    EXPECT_FALSE(dialog->activeSelf());
    game.press(Key::Escape);
    EXPECT_TRUE(dialog->activeSelf());
}

// The flag is static, so it outlives the scene, while the reloaded dialog starts hidden. Back
// therefore takes two presses to show the dialog again.
TEST_F(MainMenuBack, DialogHiddenByAButtonKeepsTheFlagAcrossScenes) {
    game.press(Key::Escape);
    dialog->setActive(false);  // e.g. the dialog's "no" button
    ASSERT_TRUE(game.load("Splash"));
    ASSERT_TRUE(game.load("MainMenu"));
    game.frames(2);
    // The fixture's pointers belong to the scene that was unloaded, so the dialog must be looked
    // up again before use.
    dialog = game.find("Canvas/QuitDialog");
    EXPECT_TRUE(ApplicationManager::pencere);
    game.press(Key::Escape);
    EXPECT_FALSE(ApplicationManager::pencere);
    EXPECT_FALSE(dialog->activeSelf());
    game.press(Key::Escape);
    EXPECT_TRUE(dialog->activeSelf());
}

// Calls the menu's toggle directly, without the back key, and reads the result from the same
// animator value that the back key test sets.
TEST_F(MainMenuBack, SettingsToggleFollowsItsController) {
    auto* menu = game.find("MenuManager")->getComponent<MenuManager>();
    ASSERT_NE(menu, nullptr);
    menu->ToggleSettingsMenu();
    EXPECT_TRUE(settings->getBool("open"));
    menu->ToggleSettingsMenu();
    EXPECT_FALSE(settings->getBool("open"));
}
