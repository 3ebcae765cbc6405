// Mission 3 played headless from its content files: the briefing and the HUD, the towers and
// their bars, the shield break after the last tower in any order, the portal's reach, the
// dissolve and the victory with its rating, the two camera glides together, a scene without a
// ship, the hazards (rocks and mines knock the ship through its Actor, the towers' lasers burn
// it, the mine layers keep their count) and the defeat.
#include "Mission3Fixture.h"
#include "combat/TargetHealthBar.h"
#include "combat/Weapon.h"
#include "flight/CustomP.h"
#include "flight/PlayerFlightControl.h"
#include "missions/BriefingPanel.h"
#include "missions/Mission3succssesful.h"
#include "missions/ObjectiveMarkers.h"
#include "platform/input/Input.h"
#include "platform/packages/Actor.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
#include "support/CaseName.h"

#include <algorithm>

using namespace kz;
using kz::test::kMission3Ship;
using kz::test::Mission3Scene;

namespace {

// Root of the HUD in the mission canvas. Paths below it are built by appending to this string, and
// they must resolve even while the HUD is switched off, as during the briefing.
const std::string kHud = "MissionCanvas/Gizlenecekler";

TEST_F(Mission3Scene, TheBriefingHidesTheHudThenTheHudComesWithTechnologiesTwoAndThree) {
    game.frames(1);
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_FALSE(at(kHud).activeSelf());
    EXPECT_FALSE(at(std::string(kMission3Ship) + "/GemiCanvas").activeSelf());
    EXPECT_EQ(game.engine.time().targetFrameRate, 60);
    // The health bar has taken its Mission 3 place, at every screen shape.
    auto* bar = at(std::string(kMission3Ship) + "/GemiCanvas/Can").getComponent<RectTransform>();
    // CanPos is a marker placed in the mission's own canvas. The ship's bar has to copy its
    // anchors, pivot and offset together, because an anchored offset means nothing without the
    // anchors and pivot it is measured from.
    auto* place = at(kHud + "/CanPos").getComponent<RectTransform>();
    EXPECT_EQ(bar->anchorMin, place->anchorMin);
    EXPECT_EQ(bar->anchorMax, place->anchorMax);
    EXPECT_EQ(bar->pivot, place->pivot);
    EXPECT_EQ(bar->anchoredPosition(), place->anchoredPosition());

    // The two samples, 9.95 and 10.05, bracket the end of a ten second briefing.
    untilTime(9.95);
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf());
    untilTime(10.05);
    EXPECT_FALSE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_TRUE(at(kHud).activeSelf());
    EXPECT_TRUE(at(std::string(kMission3Ship) + "/GemiCanvas").activeSelf());
    EXPECT_FALSE(at(kHud + "/tech1").activeSelf());
    EXPECT_TRUE(at(kHud + "/tech2").activeSelf());
    EXPECT_TRUE(at(kHud + "/tech3").activeSelf());
    // Equal layout settings give the same place on screen only if the parent rectangles agree too,
    // and these two objects hang under different canvases. So the laid-out rectangles are compared
    // as well, within half a pixel.
    const auto barRect = screenRectOf(*game.find(std::string(kMission3Ship) + "/GemiCanvas/Can"));
    const auto placeRect = screenRectOf(at(kHud + "/CanPos"));
    ASSERT_TRUE(barRect && placeRect);
    EXPECT_NEAR(barRect->x, placeRect->x, 0.5f);
    EXPECT_NEAR(barRect->y, placeRect->y, 0.5f);
}

TEST_F(Mission3Scene, ATapOnTheBriefingStartsTheFightSoonerAndOnce) {
    game.frames(30);
    // Thirty frames in, the text is still being revealed, so the first Advance completes it and
    // leaves the panel open. It takes a second one to close it.
    auto* panel = at("MissionCanvas/Briefing").getComponent<BriefingPanel>();
    panel->Advance();  // the whole text at once
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf());
    panel->Advance();  // and on
    game.frames(1);
    EXPECT_FALSE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_TRUE(at(kHud).activeSelf());
    EXPECT_FALSE(at(kHud + "/tech1").activeSelf());
    // The briefing's own timer later changes nothing.
    at(kHud + "/tech2").setActive(false);
    // Tech2 was switched off by hand just above. If the timer at ten seconds started the fight a
    // second time, it would switch tech2 on again, so finding it still off at 10.5 s shows that
    // the start ran once.
    untilTime(10.5);
    EXPECT_FALSE(at(kHud + "/tech2").activeSelf());
}

TEST_F(Mission3Scene, EachTowersBarFollowsItsHealthAndSaysDestroyedOnceItIsGone) {
    untilTime(10.05);
    auto* bar = at(kHud + "/Gorev/Towers/Tower2/Bar").getComponent<Slider>();
    // The slider holds raw health points, not a fraction: a full tower reads 300, and 200 after a
    // hit of 100.
    EXPECT_FLOAT_EQ(bar->value(), 300);
    GameObject& tower = at("Kule2");
    tower.getComponent<HealthAstroid>()->ChangeHealth(-100, tower.transform().position());
    game.frames(1);
    EXPECT_FLOAT_EQ(bar->value(), 200);
    EXPECT_FALSE(at(kHud + "/Gorev/Towers/Tower2").getComponent<TargetHealthBar>()->destroyedMark->activeSelf());
    // The tower has 200 points left here, so the helper takes off 201 and health ends below zero
    // rather than at it.
    destroyTower(2);
    game.frames(1);
    EXPECT_FALSE(bar->gameObject().activeSelf());
    EXPECT_TRUE(at(kHud + "/Gorev/Towers/Tower2/Destroyed").activeSelf());
    EXPECT_TRUE(at(kHud + "/Gorev/Towers/Tower1/Bar").activeSelf()) << "the others stand";
    EXPECT_NE(game.find("TowerExplosion(Clone)"), nullptr);
}

// One order in which the towers fall. The name becomes the suffix of the test's name, so it must
// be unique and made of characters GoogleTest accepts there.
struct OrderCase {
    const char* name;
    int first, second, third;
};

class TowerOrder : public Mission3Scene, public ::testing::WithParamInterface<OrderCase> {};

// The times below are counted from the fall of the third tower. If that is at 14 s, the shooters
// come at 16, the jets sound at 17.7 and 18.2, the shield goes at 20, the blast sounds at 21.5 and
// the chase camera returns at 24.5.
TEST_P(TowerOrder, TheShieldBreaksOnceTwoSecondsAfterTheLastTower) {
    const OrderCase& c = GetParam();
    untilTime(10.5);
    destroyTower(c.first);
    untilTime(11.5);
    destroyTower(c.second);
    untilTime(14);
    EXPECT_FALSE(manager().shieldBreakStarted()) << "two towers still leave the shield up";
    destroyTower(c.third);
    // Taken before the next frame runs, as the delays count from the fall of the tower and not
    // from the frame that follows it.
    const double last = now();
    game.frames(1);
    EXPECT_TRUE(manager().shieldBreakStarted());
    // Called while the first start is still waiting for its shooters. The pending ShooterYolla
    // must survive it, and a second set of shooters would show up later as more than two jet
    // sounds.
    manager().KalkanKır();  // a second start does nothing
    EXPECT_TRUE(manager().isInvoking("ShooterYolla"));

    untilTime(last + 1.95);
    EXPECT_FALSE(at("Shooter1").activeSelf());
    EXPECT_TRUE(chase().enabled());
    untilTime(last + 2.05);
    for (const char* s : {"Shooter1", "Shooter2", "Shooter3"}) EXPECT_TRUE(at(s).activeSelf()) << s;
    EXPECT_FALSE(chase().enabled());
    EXPECT_TRUE(manager().shooterView());

    // The camera glides to the shooters' view.
    const Vec3 view = at("ShooterCamPos").transform().position();
    // Measured just after the glide began. The glide closes a share of the gap equal to the frame
    // time on each frame, so in the 3.85 s up to the next check about 2 % of it is left at 60
    // frames a second, well under the fifth allowed.
    const float startGap = glm::length(camera().position() - view);
    untilTime(last + 5.9);
    EXPECT_LT(glm::length(camera().position() - view), startGap * 0.2f);
    EXPECT_TRUE(at("Shield").activeSelf());
    untilTime(last + 6.05);
    EXPECT_FALSE(at("Shield").activeSelf()) << "the shield is gone 4 s after the shooters came";
    EXPECT_TRUE(at("ShieldExplosion").getComponent<ParticleSystem>()->isPlaying());

    untilTime(last + 10.4);
    EXPECT_FALSE(chase().enabled());
    untilTime(last + 10.55);
    EXPECT_TRUE(chase().enabled()) << "the chase camera is back at 10.5 s";
    EXPECT_FALSE(manager().shooterView());

    // The jets (AS2, then AS1) and the blast, each once, at their times.
    const auto jets = played("sounds/jet_flyby.wav");
    // Stops the test here if the count is wrong, as the lines below index both entries.
    ASSERT_EQ(jets.size(), 2u);
    EXPECT_EQ(jets[0].object, "Shooter2");
    EXPECT_NEAR(jets[0].time, last + 2 + 1.7, 0.03);
    EXPECT_EQ(jets[1].object, "Shooter1");
    EXPECT_NEAR(jets[1].time, last + 2 + 2.2, 0.03);
    const auto blasts = played("sounds/explosion.wav");
    // Other objects may start the same sound file, so the entry is picked by the object that
    // played it.
    const auto blast = std::find_if(blasts.begin(), blasts.end(), [](const auto& h) { return h.object == "ShieldExplosionSound"; });
    ASSERT_NE(blast, blasts.end());
    EXPECT_NEAR(blast->time, last + 7.5, 0.03);
}

INSTANTIATE_TEST_SUITE_P(AnyOrder, TowerOrder,
                         ::testing::Values(OrderCase{"OneTwoThree", 1, 2, 3}, OrderCase{"ThreeOneTwo", 3, 1, 2},
                                           OrderCase{"TwoThreeOne", 2, 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A distance from the portal and whether it counts as entered. The limit itself is inside: 50
// enters, 50.05 does not.
struct ReachCase {
    const char* name;
    float distance;
    bool enters;
};

class PortalReach : public Mission3Scene, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(PortalReach, FiftyUnitsFromThePortalCountsAsEntered) {
    const ReachCase& c = GetParam();
    untilTime(10.5);
    at("Shield").setActive(false);  // out of the way of the test's placing
    // The offset lies along one axis, so its length is the case's distance. The helper also stops
    // the ship, which keeps it from drifting over the limit in the one frame the manager needs to
    // see it.
    shipAt(portal() + Vec3(-c.distance, 0, 0));
    EXPECT_EQ(manager().inPortal(), c.enters) << c.distance;
}

INSTANTIATE_TEST_SUITE_P(Reach, PortalReach,
                         ::testing::Values(ReachCase{"Fifty", 50, true}, ReachCase{"JustOutside", 50.05f, false},
                                           ReachCase{"Inside", 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mission3Scene, InThePortalTheShipStopsDissolvesAndFiveSecondsLaterTheMissionIsWon) {
    untilTime(10.5);
    at("Shield").setActive(false);
    // Flying in at speed, with the throttle open.
    at(std::string(kMission3Ship) + "/GemiCanvas/ThrSlider").getComponent<Slider>()->setValue(60);
    // Lets the opened throttle take effect before the ship is moved to the portal.
    game.frames(2);
    // Two units outside the reach of 50. At 60 units a second the ship crosses that in about 1/30
    // s, so the ten frames of the loop below are ample.
    ship().transform().setPosition(portal() + Vec3(-52, 0, 0));
    ship().transform().setRotation(quatFromEuler({0, 90, 0}));
    ship().getComponent<Rigidbody>()->setVelocity(Vec3(60, 0, 0));
    // Stops at the first frame in which the portal has the ship, so the time read next is the
    // moment of entry and the later checks can count from it.
    for (int f = 0; f < 10 && !manager().inPortal(); ++f) game.frames(1);
    ASSERT_TRUE(manager().inPortal());
    const double entered = now();
    // The speed is a static of the flight control. Zero tells something here because the slider
    // was set to 60 beforehand.
    EXPECT_EQ(PlayerFlightControl::speed, 0) << "the throttle is closed";
    EXPECT_FALSE(at(kHud).activeSelf());
    EXPECT_FALSE(at(std::string(kMission3Ship) + "/GemiCanvas").activeSelf());
    EXPECT_FALSE(chase().enabled());
    GameObject& model = at(std::string(kMission3Ship) + "/Gemi/GemiBody/Disortable");
    // Read after the entry, when the model wears the dissolve material. The same handle is used
    // for the rest of the test, so the progress has to be written to this very material.
    const MaterialRef dissolve = model.getComponent<Renderer>()->sharedMaterial();
    ASSERT_TRUE(dissolve);
    EXPECT_EQ(dissolve->shader(), "dissolve");
    const Vec3 parked = ship().transform().position();
    const Quat heading = ship().transform().rotation();
    const Vec3 victoryView = at("VictoryCam").transform().position();
    // A player still holding thrust, the pointer off to one side: the portal holds the ship.
    Input::setKey(Key::W, true);
    CustomP::pointerPosition = Vec2(Screen::width() * 0.9f, Screen::height() * 0.2f);
    const float gap = glm::length(camera().position() - victoryView);

    // The dissolve gains 0.2 a second: 0.2 after one second, 0.8 after four, and full at five, the
    // moment of victory.
    for (int s = 1; s <= 4; ++s) {
        untilTime(entered + s);
        EXPECT_NEAR(dissolve->getFloat("_DissolveAmount"), 0.2f * s, 0.01f) << s << " s in";
    }
    EXPECT_LT(glm::length(ship().transform().position() - parked), 0.5f) << "the ship stays in the portal";
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 0.9999 allows a turn of about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(ship().transform().rotation(), heading)), 0.9999f) << "and does not turn";
    // Key state is shared through Input, so the key is let go before the test goes on.
    Input::setKey(Key::W, false);
    EXPECT_LT(glm::length(camera().position() - victoryView), gap * 0.1f) << "the camera glides to the victory view";
    EXPECT_FALSE(game.store.hasKey("Mission3Passed"));

    // Four seconds have passed since the entry and the victory is due at five, so 1.2 s leaves a
    // little to spare.
    untilStill(1.2);
    EXPECT_NEAR(now(), entered + 5, 0.02);
    EXPECT_EQ(game.store.getInt("Mission3Passed"), 1);
    EXPECT_NEAR(dissolve->getFloat("_DissolveAmount"), 1.0f, 0.01f);
    EXPECT_EQ(game.engine.time().timeScale, 0);
    EXPECT_EQ(at("MissionCanvas/BolumBasarili").transform().localPosition(), Vec3(0));
    EXPECT_TRUE(at("EarthCamera/Fisek1").activeSelf());
    EXPECT_TRUE(at("EarthCamera/Fisek2").activeSelf());
    EXPECT_EQ(at("BackgroundMusic").getComponent<AudioSource>()->volume, 0);
    EXPECT_EQ(played("sounds/victory_jingle.wav").size(), 1u);
    EXPECT_EQ(fullStars(), 5) << "a ship with all its health";
    // Frames still run with the time scale at zero, but no game time passes in them, so the
    // dissolve must stay where it was.
    game.frames(30);
    EXPECT_NEAR(dissolve->getFloat("_DissolveAmount"), 1.0f, 0.01f) << "the game stands still";
}

TEST_F(Mission3Scene, TheStarsFollowTheHealthBroughtIntoThePortal) {
    struct Case {
        float health;
        int stars;
    };
    // The cases sit at the edges of steps of 20 health: one star, one more for each full 20, and
    // five at most. So 19 gives 1, 20 gives 2, 79 gives 4 and 80 already gives 5.
    for (const Case c : {Case{100, 5}, Case{80, 5}, Case{79, 4}, Case{60, 4}, Case{41, 3}, Case{20, 2}, Case{19, 1}}) {
        ASSERT_TRUE(game.load("Mission3"));
        // Counted from now, as the clock is not assumed to start again at zero when the scene is
        // loaded anew.
        untilTime(now() + 10.5);
        game.find("Shield")->setActive(false);
        // Set before the entry, and fetched again on each pass because loading the scene makes a
        // new ship.
        health().currentHealth = c.health;
        shipAt(portal() + Vec3(-30, 0, 0));
        ASSERT_TRUE(manager().inPortal());
        EXPECT_EQ(fullStars(), 1) << "stars come at the victory";
        untilStill(5.2);
        EXPECT_EQ(fullStars(), c.stars) << c.health << " health";
        // The victory left the time scale at zero; the next pass needs running time to get through
        // its briefing.
        Time::setTimeScale(1);
    }
}

TEST_F(Mission3Scene, EnteringThePortalDuringTheShooterViewKeepsBothGlidesAndTheChaseCameraOff) {
    untilTime(10.5);
    for (int n = 1; n <= 3; ++n) destroyTower(n);
    const double last = now();
    // Seven seconds lies between the shield's end at 6 and the chase camera's return at 10.5.
    untilTime(last + 7);  // the shield is gone, the shooter view still holds the camera
    ASSERT_TRUE(manager().shooterView());
    shipAt(portal() + Vec3(-40, 0, 0));
    ASSERT_TRUE(manager().inPortal());
    // One frame of both glides: first toward the shooters' view, then toward the victory view.
    const Vec3 shooters = at("ShooterCamPos").transform().position();
    const Vec3 victory = at("VictoryCam").transform().position();
    const Vec3 before = camera().position();
    game.frames(1);
    const float a = game.engine.time().deltaTime;
    // Each glide moves the camera by the frame time as a fraction of the gap, and the second
    // starts from the result of the first.
    const Vec3 expected = lerp(lerp(before, shooters, a), victory, a);
    EXPECT_LT(glm::length(camera().position() - expected), 1e-3f);
    // The reverse order must not fit. The two results differ by the square of the frame time
    // multiplied by the distance between the views, about 1/3600 of it at 60 frames a second, so
    // the views must lie more than 36 units apart for this check to hold.
    EXPECT_GT(glm::length(camera().position() - lerp(lerp(before, victory, a), shooters, a)), 1e-2f);

    // Just past 10.5 s, when the chase camera would come back had the ship not entered the portal.
    untilTime(last + 10.6);
    EXPECT_FALSE(manager().shooterView());
    EXPECT_FALSE(chase().enabled()) << "the victory view keeps the camera";
    // The ship entered about 7 s after the last tower, so the victory falls near 12 s, some 1.4 s
    // from here.
    untilStill(2);
    EXPECT_EQ(game.store.getInt("Mission3Passed"), 1);
}

TEST_F(Mission3Scene, TheHudPointsAtTheShieldFirstAndAtThePortalOnceTheShieldIsGone) {
    untilTime(10.5);
    auto labels = [&] {
        std::vector<std::string> out;
        for (const auto& m : at(kHud).getComponent<ObjectiveMarkers>()->markers()) out.push_back(m.label);
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"hud_shield"}));
    EXPECT_TRUE(at(kHud + "/Gorev/GoalTowers").activeSelf());
    for (int n = 1; n <= 3; ++n) destroyTower(n);
    // Two seconds until the shooters, four more until the shield goes, and a small margin.
    untilTime(now() + 6.1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"hud_portal"}));
    EXPECT_TRUE(at(kHud + "/Gorev/GoalPortal").activeSelf());
    EXPECT_FALSE(at(kHud + "/Gorev/GoalTowers").activeSelf());
}

TEST_F(Mission3Scene, ASceneWithoutAShipIsNeverWon) {
    // The choice of ship is read while the scene loads, so it has to be stored before the load
    // below.
    game.store.setInt("CurrentShip", 3);  // no such ship: the loader makes none
    ASSERT_TRUE(game.load("Mission3"));
    ASSERT_EQ(game.engine.world().findWithTag("Player"), nullptr);
    // Long enough for the ten seconds of briefing and for the five a ship in the portal would
    // need.
    untilTime(now() + 20);
    EXPECT_FALSE(manager().inPortal());
    EXPECT_FALSE(game.store.hasKey("Mission3Passed"));
}

TEST_F(Mission3Scene, RocksAndMinesKnockTheShipThroughItsActor) {
    untilTime(10.5);
    Actor* actor = ship().getComponent<Actor>();
    ASSERT_NE(actor, nullptr);
    std::string error;
    struct Case {
        const char* hazard;
        float speed;
    };
    for (const Case c : {Case{"MarsRock", 80}, Case{"Mine", 60}}) {
        GameObject* tmpl = game.library.templateNamed(c.hazard, game.engine.world(), error);
        ASSERT_NE(tmpl, nullptr) << error;
        // Far from everything, straight ahead of the ship.
        const Vec3 from{-1600, -600, -1200};
        shipAt(from);
        const Vec3 ahead = ship().transform().forward();
        // Forty units ahead: the rock is met after about 0.5 s at 80 units a second and the mine
        // after about 0.67 s at 60, both within the 90 frames of the loop.
        GameObject& hazard = game.engine.world().instantiate(*tmpl, from + ahead * 40.f, Quat(1, 0, 0, 0));
        // This reference turns empty once the object is destroyed, so it can be tested after the
        // mine is gone, when the plain reference could no longer be used.
        Ref<GameObject> alive(&hazard);
        const float before = health().currentHealth;
        for (int f = 0; f < 90 && health().currentHealth == before; ++f) {
            // Set again before each frame, so that the ship still has the case's speed when it
            // meets the hazard.
            ship().getComponent<Rigidbody>()->setVelocity(ahead * c.speed);
            game.frames(1);
        }
        const float lost = before - health().currentHealth;
        // At 80 the expected loss is 20, give or take 6; at 60 it is 15, give or take 4.5.
        EXPECT_NEAR(lost, c.speed * 0.25f, c.speed * 0.25f * 0.3f) << c.hazard << ": a knock's speed at a quarter";
        EXPECT_FALSE(actor->isBroken());
        game.frames(150);
        if (std::string(c.hazard) == "Mine") EXPECT_FALSE(alive) << "the mine went off";
        else EXPECT_TRUE(alive) << "a rock takes a knock";
        // The next hazard is placed from the same point, so a surviving rock has to be cleared
        // away first.
        if (alive) game.engine.world().destroy(*alive);
        health().currentHealth = 100;
    }
}

TEST_F(Mission3Scene, ATowersLaserBurnsTheShipInReachAndAShipWithNoHealthLeftLoses) {
    untilTime(10.5);
    GameObject& tower = at("Kule1");
    Weapon* laser = at("Kule1/Turret/Head/Muzzle").getComponent<Weapon>();
    ASSERT_NE(laser, nullptr);
    GameObject& flare = at("Kule1/Turret/Head/Muzzle/LaserGlow");
    const Vec3 out = glm::normalize(tower.transform().position() - at("Absorber").transform().position());
    // Out in front of the tower and off to a side, where a ship comes from.
    const Vec3 side = glm::normalize(glm::cross(out, Vec3(0, 0, 1)));
    const Vec3 post = tower.transform().position() + out * 200.f + side * 150.f;
    int burning = 0, onShip = 0;
    for (int f = 0; f < 8 * 60; ++f) {
        // This also runs the frame, so each pass of the loop is one frame with the ship put back
        // in its place.
        shipAt(post);
        if (GameObject* beam = laser->beamObject()) {
            ++burning;
            EXPECT_TRUE(flare.activeSelf()) << "the muzzle flares while the laser burns";
            const auto& line = beam->getComponent<LineRenderer>()->positions;
            // The last point of the line is where the beam ends. Within 15 units of the ship's
            // position it counts as a hit, since the hull has some size.
            if (glm::distance(line.back(), post) < 15) ++onShip;
        } else {
            EXPECT_FALSE(flare.activeSelf());
        }
    }
    EXPECT_GT(onShip, 60) << "the turret turned the laser onto the ship";
    EXPECT_LT(burning, 8 * 60) << "it pauses to cool";
    EXPECT_LT(health().currentHealth, 100) << "the laser burned the ship within its reach";
    // Frames on the ship multiplied by the power bound the loss from above; the small extra is for
    // rounding.
    EXPECT_GE(health().currentHealth, 100 - onShip * laser->beamPower - 0.01f) << "beamPower a frame on the ship";
    const Vec3 far = tower.transform().position() + out * 420.f + side * 150.f;
    shipAt(far);
    // Read after a first frame at the far point, so what is compared later is the loss from there
    // on.
    const float left = health().currentHealth;
    for (int f = 0; f < 3 * 60; ++f) {
        shipAt(far);
        EXPECT_EQ(laser->beamObject(), nullptr) << "out of reach the laser is off";
    }
    EXPECT_NEAR(health().currentHealth, left, 2.01f) << "out of reach, at most the last pulse of damage";

    // Here a positive amount is damage, unlike the towers' ChangeHealth, which takes a negative
    // one. Passing the whole current health leaves none.
    health().ChangeHealth2(health().currentHealth);
    const double died = now();
    untilStill(5);
    EXPECT_NEAR(now(), died + 4, 0.05) << "the game-over window 4 s after the death";
    EXPECT_EQ(game.engine.time().timeScale, 0);
    EXPECT_EQ(at("MissionCanvas/GameOverPanel").transform().localPosition(), Vec3(0));
    EXPECT_FALSE(game.store.hasKey("Mission3Passed"));
}

TEST_F(Mission3Scene, TheMineLayersKeepTheirCountOverALongRun) {
    auto mines = [&] {
        int n = 0;
        // An object marked for destruction can still be in the world's list, so it is left out of
        // the count.
        for (GameObject* g : game.engine.world().objects())
            if (g->alive() && !g->destroying() && g->name() == "Mine(Clone)") ++n;
        return n;
    };
    int most = 0;
    for (int s = 0; s < 240; ++s) {
        untilTime(now() + 1);
        most = std::max(most, mines());
    }
    // Three layers, one mine every 4 s each, each mine lasting 40 s.
    EXPECT_LE(most, 3 * 11);
    // By now the early mines have expired. Forty seconds at one every four is ten mines a layer,
    // thirty in all, and the bounds of 27 and 33 allow one either way for each layer.
    EXPECT_GE(mines(), 3 * 9);
}

}  // namespace
