// Mission 1's briefing at the player's pace: the text types itself out, a tap shows all of it,
// the next tap starts the fight; left alone it still ends after 10 s. On a mission's first play
// the briefing shows the controls of the device in use, and not again after that.
#include "combat/EnemyManager.h"
#include "missions/TextTyper.h"
#include "platform/input/Input.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameFixture.h"

using namespace kz;
using kz::test::Game;

namespace {

// Loads Mission1 afresh for each test and runs two frames so the briefing is up.
// EnemyManager::spawn is static and outlives the game, so it is switched off before loading and
// again in the destructor, to keep one test's fight out of the next.
class Briefing : public ::testing::Test {
protected:
    Briefing() {
        EnemyManager::spawn = false;
        EXPECT_TRUE(game.load("Mission1"));
        game.frames(2);
    }
    ~Briefing() override { EnemyManager::spawn = false; }

    GameObject& at(const std::string& path) {
        GameObject* g = game.find(path);
        // Throwing makes a wrong path fail the test with its name instead of dereferencing null.
        if (!g) throw std::runtime_error("Mission1 has no " + path);
        return *g;
    }
    void tap(const std::string& path) {
        std::string error;
        // A failed ASSERT leaves only this helper, not the test that called it. The three frames
        // afterwards let the click take effect.
        ASSERT_TRUE(UiSystem::current()->click(at(path), error)) << error;
        game.frames(3);
    }
    std::string typed() { return at("MissionCanvas/Briefing/Text").getComponent<Text>()->text; }
    // Both halves must hold: the mission's own objects are shown and enemies may spawn.
    bool fighting() { return at("MissionCanvas/Gizlenecekler").activeSelf() && EnemyManager::spawn; }

    Game game;
};

}  // namespace

TEST_F(Briefing, ATapShowsTheWholeTextAndTheNextStartsTheFight) {
    TextTyper& typer = *at("MissionCanvas/Briefing/Text").getComponent<TextTyper>();
    ASSERT_TRUE(typer.typing());
    const std::string whole = typer.text_code;
    // Long enough that the quarter-length limit below leaves room for the few letters typed in the
    // first frames.
    ASSERT_GT(whole.size(), 50u);
    EXPECT_LT(typed().size(), whole.size() / 4) << "it types itself out";

    tap("MissionCanvas/Briefing");
    EXPECT_EQ(typed(), whole) << "the first tap shows all of it";
    EXPECT_FALSE(typer.typing());
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf()) << "and leaves it up to be read";
    EXPECT_FALSE(fighting());

    tap("MissionCanvas/Briefing");
    EXPECT_FALSE(at("MissionCanvas/Briefing").activeSelf()) << "the second one goes on";
    EXPECT_TRUE(fighting());
    // Less than 2 s have passed, so the taps started the fight and not the 10 s timer. The 10 s
    // run next carries the game past that deadline.
    EXPECT_LT(game.engine.time().time, 2.0);
    game.seconds(10);
    EXPECT_TRUE(fighting()) << "the briefing's own timer changes nothing afterwards";
    EXPECT_TRUE(at("MissionCanvas/Sure").activeSelf());
}

TEST_F(Briefing, ReturnOrSpaceStepOnLikeATapAndUntouchedItEndsAfterTenSeconds) {
    game.press(Key::Space);
    EXPECT_FALSE(at("MissionCanvas/Briefing/Text").getComponent<TextTyper>()->typing());
    EXPECT_FALSE(fighting());
    game.seconds(5);
    EXPECT_FALSE(fighting()) << "a whole text waits to be read";
    game.press(Key::Return);
    EXPECT_TRUE(fighting());

    Game other;
    ASSERT_TRUE(other.load("Mission1"));
    // The Return above turned the shared flag on, so it is cleared before the second game is
    // timed. 9.9 s and then 0.2 s more fall on either side of the 10 s end.
    EnemyManager::spawn = false;
    other.seconds(9.9);
    EXPECT_TRUE(other.find("MissionCanvas/Briefing")->activeSelf());
    other.seconds(0.2);
    EXPECT_FALSE(other.find("MissionCanvas/Briefing")->activeSelf());
    EXPECT_TRUE(EnemyManager::spawn);
}

TEST_F(Briefing, TheFirstPlayShowsTheControlsOfTheDeviceInUse) {
    GameObject& card = at("MissionCanvas/Briefing/Controls");
    // Held by reference, so the checks below read the text as it changes with the device.
    const Text& body = *at("MissionCanvas/Briefing/Controls/Body").getComponent<Text>();
    ASSERT_TRUE(card.activeInHierarchy()) << "the first play";
    EXPECT_NE(body.text.find("Mouse"), std::string::npos) << body.text;
    // The mark is stored as soon as the card is shown, not when the briefing ends.
    EXPECT_EQ(game.store.getInt("ControlsCardSeen1", 0), 1);

    game.input.addSource([] { Input::setTouches({Touch{0, {100, 100}, {0, 0}, Touch::Phase::Began}}); });
    game.frames(2);
    EXPECT_NE(body.text.find("Joystick"), std::string::npos) << "a finger on the screen: the touch controls";

    ASSERT_TRUE(game.load("Mission1"));  // played again
    game.frames(2);
    // Looked up again because card belongs to the earlier load; the store is the same, so the mark
    // keeps the controls hidden.
    EXPECT_FALSE(at("MissionCanvas/Briefing/Controls").activeInHierarchy()) << "shown once";
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf());
}
