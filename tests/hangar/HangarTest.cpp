// The hangar of the main menu headless: the showroom's ships with "use" / "selected" and the
// stored ship, the ship under development, the navigator's wrap-around, the technologies market
// with its selection stored under the technology's name key, and leaving the showroom.
#include "hangar/MarketItem.h"
#include "hangar/MarketNavigator.h"
#include "hangar/ShowRoom.h"
#include "localization/LocalizationManager.h"
#include "platform/packages/ToastMessage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenWindow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"
#include "shell/ApplicationManager.h"
#include "support/GameFixture.h"

#include <functional>

using namespace kz;
using kz::test::Game;

namespace {

// Root path of the showroom in the MainMenu scene. The helpers append to it, so showShip(2) clicks
// "Canvas/ShowRoom/ShipsContent/List/Ship2".
constexpr const char* kRoom = "Canvas/ShowRoom";

// Drives the real scene by clicking its buttons by path and reading back labels, models and stored
// keys. A test must call open() first: it loads the scene and fills room and navigator, which are
// null until then.
class Hangar : public ::testing::Test {
public:
    // pencere is static and outlives the fixture, so it is cleared here and again in the
    // destructor; otherwise a value set in one test would reach the next.
    Hangar() { ApplicationManager::pencere = false; }
    ~Hangar() override { ApplicationManager::pencere = false; }

    // May be called more than once in a test: each call loads the scene again and looks room and
    // navigator up anew. A failed ASSERT leaves only this function, not the calling test.
    void open() {
        ASSERT_TRUE(game.load("MainMenu"));
        game.frames(2);
        room = game.find(kRoom)->getComponent<ShowRoom>();
        navigator = game.find(kRoom)->getComponent<MarketNavigator>();
        ASSERT_TRUE(room && navigator);
        click("Canvas/Menu/MainPanel/HangarButton");
    }
    // For objects that must exist: a wrong path is reported by name, but null is still returned
    // and the callers dereference it. Inactive objects are found too, which shown() depends on.
    GameObject* at(const std::string& path) {
        GameObject* go = game.find(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    // The two frames let the button's handler and what follows from it take effect, so callers can
    // read labels, models and the store right after a click.
    void click(const std::string& path) {
        std::string error;
        ASSERT_TRUE(UiSystem::current()->click(*at(path), error)) << path << ": " << error;
        game.frames(2);
    }
    void showShip(int n) { click(std::string(kRoom) + "/ShipsContent/List/Ship" + std::to_string(n)); }
    void showTech(int n) { click(std::string(kRoom) + "/TechnologiesContent/List/Tech" + std::to_string(n)); }
    void select() { click(std::string(kRoom) + "/Information/Select"); }
    std::string label(const char* part) {
        return at(std::string(kRoom) + "/Information/" + part)->getComponent<TextLabel>()->text;
    }
    // Reads the text even while the button is hidden, as the test of the ship under development
    // does.
    std::string selectLabel() {
        return at(std::string(kRoom) + "/Information/Select/Label")->getComponent<TextLabel>()->text;
    }
    // Looks at the whole hierarchy, so an object that is itself active under an inactive parent
    // counts as not shown.
    bool shown(const char* path) { return at(std::string(kRoom) + "/" + path)->activeInHierarchy(); }
    // The one model on the turntable (a removed one may linger until the frame's end).
    std::string model() {
        // Stays empty when no live model is left, which is how the leaving test sees that the
        // turntable was cleared.
        std::string name;
        int live = 0;
        for (Transform* c : at(std::string(kRoom) + "/Rotater")->transform().children())
            if (!c->gameObject().destroying()) ++live, name = c->gameObject().name();
        EXPECT_LE(live, 1) << "one model at a time";
        return name;
    }
    // Null while no message is up, so a test can check for its absence as well as its text.
    const ToastMessage* toast() {
        GameObject* t = game.engine.world().find("Message(Clone)");
        return t ? t->getComponent<ToastMessage>() : nullptr;
    }
    // Counts only writes seen since watchWrites(). Keys are kept with repeats, so a second write
    // of the same key raises the count.
    int writesOf(const std::string& key) {
        int n = 0;
        for (const auto& k : writes) n += k == key;
        return n;
    }
    // Call it after open(), so that whatever loading the scene writes is not counted.
    void watchWrites() {
        game.store.setWriteObserver([this](const StoreEntry& e) { writes.push_back(e.key); });
    }
    // Expected texts are looked up by key instead of being spelled out, so the tests do not depend
    // on the language or wording.
    std::string tr(const std::string& key) { return LocalizationManager::instance.GetText(key); }

    Game game;
    ShowRoom* room = nullptr;
    MarketNavigator* navigator = nullptr;
    std::vector<std::string> writes;
};

}  // namespace

TEST_F(Hangar, TheHangarButtonShowsTheFirstShipOverATransparentMenu) {
    open();
    EXPECT_TRUE(room->inView());
    EXPECT_TRUE(game.find(kRoom)->getComponent<ScreenWindow>()->isUp()) << "only the hangar takes the pointer";
    EXPECT_FLOAT_EQ(at("Canvas/Menu")->getComponent<CanvasGroup>()->alpha, 0.f);
    EXPECT_EQ(model(), "ShowroomShip1(Clone)");
    EXPECT_EQ(label("Name"), tr("ship1_name"));
    EXPECT_EQ(label("Package"), tr("ship1_package"));
    EXPECT_EQ(label("Description"), tr("ship1_desc"));
    EXPECT_EQ(label("Status"), tr("purchased"));
    EXPECT_EQ(at(std::string(kRoom) + "/Skills/Name1")->getComponent<TextLabel>()->text, tr("ship1_sn1"));
    EXPECT_EQ(at(std::string(kRoom) + "/Skills/Description2")->getComponent<TextLabel>()->text, tr("ship1_sd2"));
    EXPECT_TRUE(shown("Skills"));
    // The turntable spins the shown model at 50 degrees a second.
    const Quat before = at(std::string(kRoom) + "/Rotater")->transform().localRotation();
    game.seconds(1);
    const Quat after = at(std::string(kRoom) + "/Rotater")->transform().localRotation();
    // The inverse of the first rotation times the second is the turn made in between, whatever the
    // starting angle. One second keeps it well under half a turn, beyond which the angle would be
    // ambiguous.
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(before) * after)), 50, 1.5);
}

TEST_F(Hangar, ShipsShowUseUntilOneIsSelectedAndSelectingItAgainOnlyTellsSo) {
    open();
    watchWrites();
    // The loop ends with ship 2 on show, and that is the ship the select() below stores.
    for (int n : {1, 2}) {
        showShip(n);
        EXPECT_EQ(selectLabel(), tr("use")) << "ship " << n << " on a fresh install";
        EXPECT_TRUE(shown("Information/Select"));
    }
    select();  // ship 2
    EXPECT_EQ(game.store.getInt("CurrentShip", 0), 2);
    EXPECT_EQ(selectLabel(), tr("selected"));
    select();
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text, tr("alreadyselected"));
    // The stored value would still be 2 after a second write, so only the count shows that the
    // repeated click wrote nothing.
    EXPECT_EQ(writesOf("CurrentShip"), 1) << "selecting the selected ship writes nothing";
    // Going to another ship and back shows that the label follows the stored choice and not merely
    // the last click.
    showShip(1);
    EXPECT_EQ(selectLabel(), tr("use"));
    showShip(2);
    EXPECT_EQ(selectLabel(), tr("selected"));
}

TEST_F(Hangar, AShipUnderDevelopmentIsComingSoonWithoutASelectButton) {
    open();
    showShip(3);
    EXPECT_EQ(model(), "ShowroomShip3(Clone)");
    EXPECT_EQ(label("Status"), tr("coming_soon"));
    EXPECT_EQ(selectLabel(), "");
    EXPECT_FALSE(shown("Information/Select"));
    EXPECT_TRUE(shown("Skills"));
    EXPECT_EQ(at(std::string(kRoom) + "/Skills/Name1")->getComponent<TextLabel>()->text, tr("ship3_sn1"));
    // Checks for the key itself rather than a value: just looking at ships must not store a
    // choice.
    EXPECT_FALSE(game.store.hasKey("CurrentShip"));
}

TEST_F(Hangar, TheNavigatorStepsThroughTheOpenTabAndWrapsRound) {
    open();
    // The room opens on ship 1, so three steps forward give 2, 3 and then 1 again.
    const char* ships[] = {"ShowroomShip2(Clone)", "ShowroomShip3(Clone)", "ShowroomShip1(Clone)"};
    for (const char* expected : ships) {
        click(std::string(kRoom) + "/NextItem");
        EXPECT_EQ(model(), expected);
    }
    click(std::string(kRoom) + "/PreviousItem");
    EXPECT_EQ(model(), "ShowroomShip3(Clone)") << "back from the first wraps to the last";
    // Items are counted from 1, so the last of three ships is 3, not 2.
    EXPECT_EQ(navigator->currentItemNo, 3);
    showShip(2);
    EXPECT_EQ(navigator->currentItemNo, 2) << "a list button tells the navigator where it is";

    click(std::string(kRoom) + "/TechnologiesTab");
    // The count follows the open tab: five technologies against three ships. Stepping back from
    // the first one below therefore lands on the fifth, TechDash.
    EXPECT_EQ(navigator->itemsOfOpenTab(), 5);
    EXPECT_EQ(model(), "TechEnergyShield(Clone)") << "a tab opens on its first item";
    EXPECT_FALSE(shown("Skills")) << "the ships' skills belong to the ships tab";
    click(std::string(kRoom) + "/PreviousItem");
    EXPECT_EQ(model(), "TechDash(Clone)");
    EXPECT_EQ(label("Name"), tr("tech_dash"));
}

TEST_F(Hangar, ATechnologySelectionIsStoredUnderItsNameKey) {
    open();
    click(std::string(kRoom) + "/TechnologiesTab");
    showTech(3);  // homing rockets
    EXPECT_EQ(label("Name"), tr("tech_rocket"));
    EXPECT_EQ(label("Package"), tr("tech_pkg_weapons"));
    EXPECT_EQ(label("Description"), tr("tech_rocket_desc"));
    EXPECT_EQ(label("Status"), "") << "no price";
    EXPECT_TRUE(shown("Information/Ready"));
    EXPECT_FALSE(shown("UnderConstruction"));
    EXPECT_EQ(selectLabel(), tr("use"));
    select();
    // Ships share one key, "CurrentShip", that holds a number; a technology sets a flag of 1 under
    // its own name key, so choosing one leaves the others as they were.
    EXPECT_EQ(game.store.getInt("tech_rocket", 0), 1);
    EXPECT_EQ(selectLabel(), tr("selected"));
    // The first selection gives no message; only selecting the same technology again does.
    EXPECT_EQ(toast(), nullptr);

    showTech(1);
    EXPECT_EQ(selectLabel(), tr("use")) << "each technology has its own flag";
    showTech(3);
    EXPECT_EQ(selectLabel(), tr("selected"));
    select();
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text, tr("alreadyselected"));
    // The rectangle is optional, so it is asserted before use. Its y grows upward from the bottom
    // of the screen, so a centre below 0.3 of the height is low on the screen.
    const std::optional<UiRect> where = screenRectOf(*game.find("Message(Clone)/Panel"));
    ASSERT_TRUE(where);
    EXPECT_LT(where->center().y, Screen::height() * 0.3f) << "at the bottom of the screen";
    EXPECT_EQ(game.store.getInt("tech_energy_shield", 0), 0);
}

TEST_F(Hangar, ATechnologyUnderConstructionShowsItsSignAndCanStillBeSelected) {
    open();
    click(std::string(kRoom) + "/TechnologiesTab");
    showTech(4);  // the deep scanner
    EXPECT_EQ(model(), "TechScanner(Clone)");
    EXPECT_TRUE(shown("UnderConstruction"));
    EXPECT_FALSE(shown("Information/Ready"));
    // Unlike a ship under development, a technology under construction keeps its button, and the
    // choice is stored.
    EXPECT_TRUE(shown("Information/Select"));
    select();
    EXPECT_EQ(game.store.getInt("tech_scanner", 0), 1);
    // Moving on to a finished technology checks that the sign is taken down again and not left
    // over from the scanner.
    showTech(2);
    EXPECT_FALSE(shown("UnderConstruction")) << "the sign is the scanner's";
    EXPECT_TRUE(shown("Information/Ready"));
    click(std::string(kRoom) + "/ShipsTab");
    // The ready mark belongs to the technologies, so changing tab must hide it even though it was
    // on for the item shown before.
    EXPECT_FALSE(shown("Information/Ready"));
    EXPECT_EQ(model(), "ShowroomShip1(Clone)");
}

TEST_F(Hangar, LeavingTheShowroomGivesBackTheMenuAndTakesTheModelAway) {
    struct Way {
        const char* name;
        std::function<void(Hangar&)> leave;
    };
    // Both ways out must end in the same state, so each runs through the same checks below.
    const Way ways[] = {{"back button", [](Hangar& h) { h.click(std::string(kRoom) + "/Back"); }},
                        {"back key", [](Hangar& h) {
                             h.game.press(Key::Escape);
                             h.game.frames(1);
                         }}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // The scene is loaded afresh on each pass, so the second way starts from an open showroom
        // and not from what the first left behind.
        open();
        showShip(2);
        ASSERT_EQ(model(), "ShowroomShip2(Clone)");
        w.leave(*this);
        EXPECT_FALSE(room->inView());
        EXPECT_EQ(game.find(kRoom)->transform().localPosition(), Vec3(0, 500, 0));
        EXPECT_FLOAT_EQ(at("Canvas/Menu")->getComponent<CanvasGroup>()->alpha, 1.f);
        EXPECT_EQ(model(), "");
        EXPECT_FALSE(game.find(kRoom)->getComponent<ScreenWindow>()->isUp()) << "parked, it neither shows nor takes the pointer";
        EXPECT_FLOAT_EQ(game.find(kRoom)->getComponent<CanvasGroup>()->alpha, 0.f);
        // The back key must close only the showroom; the same key press must not also bring up the
        // menu's quit dialog.
        EXPECT_FALSE(at("Canvas/QuitDialog")->activeSelf());
    }
}
