// The HUD's technology controls in every mission, pressed with the mouse as a player would:
// "Homing Rockets" (tech3) is the rocket launcher's one button (held, it fires; it shows the
// rockets left and the reload), and "Ship Shield" (tech2), where no rewarded shield is on offer,
// is grey and answers a press with the refusal.
#include "combat/EnemyManager.h"
#include "combat/Weapon.h"
#include "localization/LocalizationManager.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/ui/AbilityButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

#include <functional>
#include <stdexcept>
#include <string>

using namespace kz;
using kz::test::Game;

namespace {

const std::string kHud = "MissionCanvas/Gizlenecekler";
constexpr const char* kShip = "Ship1(Clone)";

// The parameter is the scene's name. Input reaches the game through a source registered with it,
// so a press arrives as part of a frame and not between two frames.
class TechControls : public ::testing::TestWithParam<const char*> {
public:
    TechControls() {
        EnemyManager::spawn = false;
        Random::shared().setSeed(1);
        game.input.addSource([this] {
            if (!device_) return;
            // The queued function is taken out and the slot cleared before it runs, so it runs
            // once and could queue another without losing it. The explicit null is needed because
            // a moved-from std::function may still hold something.
            auto f = std::move(device_);
            device_ = nullptr;
            f();
        });
    }
    ~TechControls() override {
        // These flags are static, so a test that stops with the button still down would otherwise
        // pass its held state on to the next one.
        Weapon::preshold = false;
        game.engine.world().destroyAll();
        Input::reset();
        EnemyManager::spawn = false;
    }
    void SetUp() override {
        ASSERT_TRUE(game.load(GetParam()));
        // Each mission's briefing hands over to the HUD in its own time.
        for (int f = 0; f < 60 * 40 && !(game.find(kHud + "/tech3") && game.find(kHud + "/tech3")->activeInHierarchy()); ++f)
            game.frames(1);
        // The wait above gives up after 2400 frames, 40 s at 60 frames a second. A control that
        // doesn't exist makes at() throw, and one that exists but is hidden fails here.
        ASSERT_TRUE(at(kHud + "/tech3").activeInHierarchy()) << "the HUD never came";
        game.frames(2);
    }
    GameObject& at(const std::string& path) {
        GameObject* g = game.find(path);
        // An ASSERT can't be used in a function that returns a value, so a missing object throws,
        // and GoogleTest reports that as a failure of the test.
        if (!g) throw std::runtime_error(std::string(GetParam()) + " has no object " + path);
        return *g;
    }
    // Queues one input action and runs the single frame that consumes it, so on return the game
    // has already had that frame to react.
    void next(std::function<void()> f) {
        device_ = std::move(f);
        game.frames(1);
    }
    // Pointer and button change in the same frame, and the button stays down until release(). The
    // ASSERT leaves only this helper, so the calling test goes on after a failure here.
    void pressAt(GameObject& element) {
        const auto r = screenRectOf(element);
        ASSERT_TRUE(r) << element.path();
        const Vec2 p = r->center();
        next([p] {
            Input::setMousePosition(p);
            Input::setMouseButton(0, true);
        });
    }
    void release() {
        next([] { Input::setMouseButton(0, false); });
    }
    // Null when the player has no projectile weapon, so callers must check it.
    Weapon* launcher() {
        Weapon* found = nullptr;
        game.engine.world().forEachObjectOfType<Weapon>([&](Weapon* w) {
            if (w->playerWeapon && w->type == WeaponType::Projectile) found = w;
            return found != nullptr;
        });
        return found;
    }
    std::string text(const std::string& path) { return at(path).getComponent<Text>()->text; }

    Game game;

private:
    std::function<void()> device_;
};

// One press is held from a full launcher through firing to empty, then let go, and the reload is
// followed back to full. The label, the button's state and the weapon's own count are compared at
// each stage.
TEST_P(TechControls, HomingRocketsIsTheLaunchersOneButton) {
    EXPECT_EQ(game.find(std::string(kShip) + "/GemiCanvas/RocketButton"), nullptr) << "no second rocket button";
    Weapon* w = launcher();
    ASSERT_NE(w, nullptr);
    GameObject& tech3 = at(kHud + "/tech3");
    auto* ability = tech3.getComponent<AbilityButton>();
    ASSERT_EQ(ability->state(), AbilityState::Ready);
    EXPECT_EQ(text(kHud + "/tech3/Ammo"), std::to_string(w->ammoCapacity));

    pressAt(tech3);
    game.seconds(0.3);
    EXPECT_TRUE(Weapon::preshold) << "held, the launcher fires";
    EXPECT_LT(w->currentAmmo(), w->ammoCapacity);
    EXPECT_EQ(text(kHud + "/tech3/Ammo"), std::to_string(w->currentAmmo())) << "the rockets left";

    // The button is still down, so the launcher goes on firing; the bound of 240 frames keeps a
    // launcher that stops early from hanging the test.
    for (int f = 0; f < 60 * 4 && w->currentAmmo() > 0; ++f) game.frames(1);
    game.frames(2);
    ASSERT_EQ(w->currentAmmo(), 0);
    EXPECT_EQ(ability->state(), AbilityState::CoolingDown) << "empty: the reload runs";
    // The reload has only just begun, so the overlay must still be nearly full.
    EXPECT_GT(at(kHud + "/tech3/CooldownRoket").getComponent<Image>()->fillAmount(), 0.8f);
    // Letting go has to come before the wait: a launcher still held would fire again once
    // reloaded, and the full count below would not hold.
    release();
    EXPECT_FALSE(Weapon::preshold) << "let go";

    // A little over the 5 s reload, to leave room for frame steps.
    game.seconds(5.3);
    EXPECT_EQ(w->currentAmmo(), w->ammoCapacity) << "reloaded after 5 s";
    EXPECT_EQ(ability->state(), AbilityState::Ready);
    EXPECT_EQ(text(kHud + "/tech3/Ammo"), std::to_string(w->ammoCapacity));
}

INSTANTIATE_TEST_SUITE_P(EveryMission, TechControls, ::testing::Values("Mission1", "Mission2", "Mission3", "Mission4"),
                         [](const auto& info) { return std::string(info.param); });

// Missions 2 to 4 offer no rewarded shield: the ship-shield control is grey, never dead.
class NoRewardOnOffer : public TechControls {};

// The fixture's set-up still waits for tech3, so the HUD is up before tech2 is looked at.
TEST_P(NoRewardOnOffer, ShipShieldIsGreyAndRefusesAPress) {
    GameObject& tech2 = at(kHud + "/tech2");
    EXPECT_EQ(tech2.getComponent<AbilityButton>()->state(), AbilityState::Disabled);
    pressAt(tech2);
    release();
    GameObject* toast = game.find("Message(Clone)");
    ASSERT_NE(toast, nullptr) << "the not-ready toast";
    ASSERT_NE(toast->getComponentInChildren<Text>(), nullptr);
    // Compared with the localized string, so the check holds in whatever language the test runs.
    EXPECT_EQ(toast->getComponentInChildren<Text>()->text, LocalizationManager::Instance().GetText("not_ready"));
    EXPECT_EQ(tech2.getComponent<AbilityButton>()->state(), AbilityState::Disabled);
}

INSTANTIATE_TEST_SUITE_P(LaterMissions, NoRewardOnOffer, ::testing::Values("Mission2", "Mission3", "Mission4"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
