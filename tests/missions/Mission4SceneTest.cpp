// Mission 4 played headless from its content files: the opening (briefing, portals, friendly
// ships, the objective list), the shields ticked in any order, a wrong tick, a shield passed by
// something else than the ship, the hurry-up chain, the teleport's timings and the victory, and
// the guardian that rises in front of Uranus' eye.
#include "Mission4Fixture.h"
#include "combat/PlayerHealth.h"
#include "flight/CameraFlightFollow.h"
#include "flight/PlayerFlightControl.h"
#include "localization/VoiceOver.h"
#include "missions/JoystickPlayerExample.h"
#include "missions/MoveObjectToObj.h"
#include "missions/TasardorEvents.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

using namespace kz;
using kz::test::kMission4Ship;
using kz::test::Mission4Scene;

namespace {

// Root of the objective list and its panels: hidden during the briefing, shown after it and hidden
// again when the teleport starts.
const std::string kHud = "MissionCanvas/Gizlenecekler";
// Also the order of the rows in the list. The names are parts of object names (ArielShield,
// mark_Ariel, ArielRow), so a change here has to match the scene.
const char* const kMoons[] = {"Ariel", "Miranda", "Oberon", "Titania"};

TEST_F(Mission4Scene, TheOpeningRunsOnItsScheduleBehindTheBriefing) {
    game.frames(1);
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_FALSE(at(kHud).activeSelf());
    EXPECT_FALSE(at(std::string(kMission4Ship) + "/GemiCanvas").activeSelf());
    EXPECT_EQ(game.engine.time().targetFrameRate, 60);
    auto* bar = at(std::string(kMission4Ship) + "/GemiCanvas/Can").getComponent<RectTransform>();
    auto* place = at(kHud + "/CanPos").getComponent<RectTransform>();
    EXPECT_EQ(bar->anchorMin, place->anchorMin);
    EXPECT_EQ(bar->anchoredPosition(), place->anchoredPosition());

    // What an object's visibility must be at a time. Two entries for one object bracket its moment
    // by 0.05 s: Portal1 hidden at 0.95 and shown at 1.05 means it opens at 1 s. The entries must
    // stay in order of time, since the run only goes forward.
    struct Step {
        double time;
        const char* object;
        bool active;
    };
    // portalStart 1, gorevStart 10.5 and the briefing's 10 s are the scene's values.
    const Step steps[] = {{0.95, "Portal1", false}, {1.05, "Portal1", true},  {2.95, "Portal2", false},
                          {3.05, "Portal2", true},  {4.95, "Ship1", false},   {5.05, "Ship2", true},
                          {10.45, "ArielRow", false}, {10.55, "ArielRow", true}, {10.75, "MirandaRow", false},
                          {10.85, "MirandaRow", true}, {11.15, "OberonRow", true}, {11.35, "TitaniaRow", false},
                          {11.45, "TitaniaRow", true}};
    bool shipsMovedAt6 = false;
    for (const Step& s : steps) {
        untilTime(s.time);
        GameObject* g = nullptr;
        // Looks through the whole world by bare name, since the table gives no paths; hidden
        // objects must be found too, and the last of several with one name is taken.
        for (GameObject* o : game.engine.world().objects())
            if (o->name() == s.object) g = o;
        ASSERT_NE(g, nullptr) << s.object;
        // activeInHierarchy also takes the parents into account: an object that is active itself
        // but sits in a hidden panel counts as hidden.
        EXPECT_EQ(g->activeInHierarchy(), s.active) << s.object << " at " << s.time;
        // Runs once, at the first step later than 6 s, which in this table is the one at 10.45.
        if (s.time > 6 && !shipsMovedAt6) {
            shipsMovedAt6 = true;
            EXPECT_NE(at("Ship1").transform().position(), at("Portal1").transform().position()) << "it glides out";
        }
        // Only the step at 10.45 falls in here, between the end of the briefing at 10 s and the
        // first row at 10.5 s.
        if (s.time > 10 && s.time < 10.5) {
            EXPECT_FALSE(at("Ship1").getComponent<MoveObjectToObj>()->enabled()) << "stopped at portalStart + 9 s";
            EXPECT_FALSE(at("MissionCanvas/Briefing").activeSelf());
            EXPECT_TRUE(at(kHud).activeSelf());
            for (const char* t : {"tech1", "tech2", "tech3"}) EXPECT_TRUE(at(kHud + "/" + t).activeSelf()) << t;
            const auto start = played("mission4_start.wav");
            ASSERT_EQ(start.size(), 1u);
            EXPECT_EQ(start[0].object, "Ship2");
            EXPECT_NEAR(start[0].time, 10, 0.05);
        }
    }
}

// The order holds indexes into kMoons, with each moon once: {2, 0, 3, 1} flies to Oberon, Ariel,
// Titania and then Miranda.
struct OrderCase {
    const char* name;
    int order[4];
};

// The scene fixture is already a gtest test class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ShieldOrder : public Mission4Scene, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ShieldOrder, FourTicksInAnyOrderCompleteTheList) {
    untilTime(12);
    double firstTick = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string moon = kMoons[GetParam().order[i]];
        // flyThrough takes six frames, about 0.1 s, and the tick falls in its first half; the time
        // before it is therefore close enough for the 0.1 s allowed below.
        const double before = now();
        if (i == 0) firstTick = before;
        EXPECT_FALSE(manager().collected()) << "only " << i << " ticked";
        flyThrough(moon);
        EXPECT_TRUE(ticked(moon)) << moon;
        const auto picks = played("sounds/pick.wav");
        ASSERT_EQ(picks.size(), static_cast<size_t>(i + 1));
        EXPECT_NEAR(picks.back().time, before, 0.1) << "the pick sound plays at once";
        EXPECT_EQ(at(moon + "Shield").transform().localScale(), Vec3(0)) << "the shield vanishes";
    }
    EXPECT_TRUE(manager().collected());
    // The fourth tick lies at most 0.1 s back, so 2.1 s more takes in its line as well. That is
    // about 14.5 s, still before firstTick + 3.9.
    untilTime(now() + 2.1);
    // Each moon's own line 2 s after its tick, said by its voice with the subtitle.
    for (const char* moon : kMoons) {
        std::string line = std::string(moon) + "_passed.wav";
        // The clip names are in lower case, Ariel giving ariel_passed.wav. The character is passed
        // as unsigned because tolower is undefined for negative values other than EOF.
        std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(played(line).size(), 1u) << line;
    }
    const std::string first = std::string(kMoons[GetParam().order[0]]) + "Shield";
    untilTime(firstTick + 3.9);
    EXPECT_NE(game.find(first), nullptr);
    untilTime(firstTick + 4.2);
    EXPECT_EQ(game.find(first), nullptr) << "gone 4 s after its tick";
}

INSTANTIATE_TEST_SUITE_P(Mission4, ShieldOrder,
                         ::testing::Values(OrderCase{"InListOrder", {0, 1, 2, 3}},
                                           OrderCase{"Reversed", {3, 2, 1, 0}},
                                           OrderCase{"Mixed", {2, 0, 3, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mission4Scene, AMarkWithAnotherPictureNeverCompletesTheList) {
    untilTime(12);
    for (const char* moon : {"Ariel", "Miranda", "Oberon"}) flyThrough(moon);
    std::string error;
    TextureRef other = textureAsset("textures/hud_star_full.png", error);
    // A texture that failed to load would leave the mark empty and test another case, so the test
    // stops here.
    ASSERT_TRUE(other) << error;
    mark("Titania").sprite = other;
    // After a completed list the announcement comes at 5 s and the teleport at 9.5 s, so 12 s
    // would show either of them.
    untilTime(now() + 12);
    EXPECT_FALSE(manager().collected());
    EXPECT_TRUE(played("all_collected").empty());
    EXPECT_FALSE(manager().teleporting());
    // The real shield still completes it.
    flyThrough("Titania");
    EXPECT_TRUE(manager().collected());
}

// A body of its own drifting into Oberon's shield ticks it only when it is tagged "Player".
TEST_F(Mission4Scene, OnlyTheShipTicksAShield) {
    untilTime(12);
    shipAt(start);
    // Player comes last because its tick is permanent and takes the shield away; the first two
    // must find the shield whole.
    for (const char* tag : {"Enemy", "Untagged", "Player"}) {
        GameObject& rock = game.engine.world().create(std::string("Rock") + tag);
        rock.setTag(tag);
        rock.transform().setPosition(at("OberonShield").transform().position() + Vec3(0, 0, -120));
        rock.addComponent<SphereCollider>()->setRadius(5);
        rock.addComponent<Rigidbody>()->setUseGravity(false);
        game.frames(3);
        const bool player = std::string(tag) == "Player";
        EXPECT_EQ(ticked("Oberon"), player) << tag;
        EXPECT_EQ(at("OberonShield").transform().localScale() == Vec3(0), player) << tag;
        EXPECT_EQ(played("sounds/pick.wav").size(), player ? 1u : 0u) << tag;
        game.engine.world().destroy(rock);
        game.frames(1);
    }
    EXPECT_FALSE(ticked("Ariel"));
}

TEST_F(Mission4Scene, TheHurryUpLinesComeEvery45SecondsUntilTheMoonsAreTicked) {
    // Kept away from the shields: with the ship standing here no moon gets ticked and the chain
    // goes on.
    shipAt(start);
    untilTime(121);
    // The subtitle of the line is on screen in the language of the texts while it is said.
    auto* subtitle = at("MissionCanvas/Subtitles/Text").getComponent<RichText>();
    EXPECT_NE(subtitle->text.find("Move it!"), std::string::npos) << subtitle->text;
    EXPECT_TRUE(at("MissionCanvas/Subtitles").activeSelf());
    untilTime(131);
    EXPECT_FALSE(at("MissionCanvas/Subtitles").activeSelf()) << "and gone after it";
    const auto lines = played("hurry_up_");
    ASSERT_EQ(lines.size(), 3u);
    // The first line comes at 30 s, then 45 s lie between lines: 75 and 120. The two clips take
    // turns, beginning with hurry_up_2.
    const double due[] = {30, 75, 120};
    const char* clip[] = {"hurry_up_2", "hurry_up_1", "hurry_up_2"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(lines[i].time, due[i], 0.05) << i;
        EXPECT_NE(lines[i].clip.find(clip[i]), std::string::npos) << lines[i].clip;
        EXPECT_EQ(lines[i].object, "Ship1");
    }

    for (const char* moon : kMoons) flyThrough(moon);
    ASSERT_TRUE(manager().collected());
    // The next line fell due at 165 s, after the ticks: it is not said and the chain ends.
    untilStill(60);
    EXPECT_EQ(played("hurry_up_").size(), 3u);
}

TEST_F(Mission4Scene, TheTeleportRunsOnItsTimingsToTheVictory) {
    untilTime(12);
    for (const char* moon : {"Ariel", "Miranda", "Oberon"}) flyThrough(moon);
    // Into the last shield frame by frame, to see the frame the list completes in.
    ship().transform().setPosition(at("TitaniaShield").transform().position() + Vec3(0, 0, -100));
    // Single frames make the time taken below exact to 1/60 s, which the 0.05 s margins need; ten
    // frames are the limit, so a shield that fails to tick ends in the ASSERT and not in an
    // endless loop.
    for (int f = 0; f < 10 && !manager().collected(); ++f) game.frames(1);
    ASSERT_TRUE(manager().collected());
    // The rest is counted from here: announcement at 5 s, teleport 4.5 s later at 9.5, shrinking 2
    // s later at 11.5, victory 3.5 s later at 15.
    const double done = now();
    shipAt(start);
    untilTime(done + 4.95);
    EXPECT_TRUE(played("all_collected").empty());
    untilTime(done + 5.05);
    EXPECT_EQ(played("all_collected").size(), 1u) << "the announcement 5 s after the fourth tick";

    untilTime(done + 9.45);
    EXPECT_TRUE(played("teleport.wav").empty());
    EXPECT_TRUE(at(kHud).activeSelf());
    untilTime(done + 9.55);
    ASSERT_EQ(played("teleport.wav").size(), 1u) << "the teleport starts 4.5 s later";
    EXPECT_FALSE(ship().getComponent<PlayerFlightControl>()->enabled());
    EXPECT_FALSE(ship().getComponent<PlayerHealth>()->enabled());
    EXPECT_FALSE(at("EarthCamera").getComponent<CameraFlightFollow>()->enabled());
    EXPECT_FALSE(at(kHud).activeSelf());
    EXPECT_FALSE(at(std::string(kMission4Ship) + "/GemiCanvas").activeSelf());
    EXPECT_TRUE(manager().teleporting());
    // One more frame lets the camera be placed; its goal is a child of the ship, so it is read
    // afterwards.
    game.frames(1);
    const Vec3 held = at(std::string(kMission4Ship) + "/TeleportCameraPos").transform().position();
    EXPECT_LT(glm::length(at("EarthCamera").transform().position() - held), 1e-3f) << "held at the teleport view";

    untilTime(done + 11.45);
    EXPECT_FALSE(manager().shrinking());
    untilTime(done + 11.55);
    EXPECT_TRUE(manager().shrinking()) << "the ship shrinks 2 s later";
    EXPECT_EQ(played("teleport.wav").size(), 2u) << "with the effect's own sound";
    EXPECT_TRUE(ship().getComponent<PlayerFlightControl>()->isinlaniyor);
    EXPECT_TRUE(at(std::string(kMission4Ship) + "/TeleportEffect").getComponent<ParticleSystem>()->isPlaying());
    // The shrink is per frame: at 60 frames a second the body is nearly gone after one second.
    game.frames(60);
    EXPECT_LT(at(std::string(kMission4Ship) + "/Gemi/GemiBody").transform().localScale().x, 0.03f);

    untilTime(done + 14.95);
    EXPECT_EQ(game.store.getInt("Mission4Passed"), 0);
    untilStill(1);
    // The victory sets timeScale to 0, so the clock has stopped and now() still gives the moment
    // of the victory.
    EXPECT_NEAR(now(), done + 15, 0.05) << "the victory 3.5 s later";
    EXPECT_EQ(game.store.getInt("Mission4Passed"), 1);
    EXPECT_EQ(game.engine.time().timeScale, 0);
    EXPECT_EQ(at("MissionCanvas/BolumBasarili").transform().localPosition(), Vec3(0));
    EXPECT_TRUE(at("EarthCamera/Fisek1").activeSelf());
    EXPECT_TRUE(at("EarthCamera/Fisek2").activeSelf());
    EXPECT_EQ(played("victory_jingle").size(), 1u);
    EXPECT_EQ(at("BackgroundMusic").getComponent<AudioSource>()->volume, 0);
}

}  // namespace

// The guardian in front of Uranus' eye: hidden while the scout drone glides in, up and rolling
// once the scout is near, the scout halted; 22 s later its orb flies to the scout and knocks it
// back, where the glide holds it.
TEST_F(Mission4Scene, TheGuardianRisesAsTheScoutComesNearAndKnocksItBack) {
    shipAt(start);
    auto* encounter = at("Tasardor").getComponent<TasardorEvents>();
    GameObject& scout = at("Caradhras");
    untilTime(8);
    EXPECT_FALSE(encounter->inRange());
    EXPECT_FALSE(at("Tasardor/Model").activeSelf()) << "hidden until the scout comes near";
    EXPECT_TRUE(scout.getComponent<JoystickPlayerExample>()->enabled());

    // Frame by frame, so that the time of the meeting is exact to a frame; the limit is 30 s.
    for (int f = 0; f < 30 * 60 && !encounter->inRange(); ++f) game.frames(1);
    ASSERT_TRUE(encounter->inRange()) << "the scout's glide brings it within reach";
    const double met = now();
    EXPECT_GT(met, 12) << "after the briefing, where the player sees it";
    EXPECT_TRUE(at("Tasardor/Model").activeSelf());
    EXPECT_FALSE(scout.getComponent<JoystickPlayerExample>()->enabled()) << "its stick taken from it";
    // Triggers only take effect when the animator next updates, so the states are read two frames
    // later.
    game.frames(2);
    EXPECT_EQ(at("Tasardor").getComponent<Animator>()->currentStateName(), "QRunRoll");
    EXPECT_EQ(scout.getComponent<Animator>()->currentStateName(), "Chrunch");

    untilTime(met + 21.9);
    EXPECT_FALSE(encounter->ballFlying());
    untilTime(met + 22.1);
    EXPECT_TRUE(encounter->ballFlying());
    for (int f = 0; f < 10 * 60 && !encounter->knocking(); ++f) game.frames(1);
    ASSERT_TRUE(encounter->knocking()) << "the orb reaches its point";
    game.frames(2);
    EXPECT_EQ(scout.getComponent<Animator>()->currentStateName(), "KnockBack");

    const Vec3 stop = at("ScoutStop").transform().position();
    // The 15 s give the scout time to be thrown back and settle; the band from 250 to 450 units
    // shows it neither back at ScoutStop nor carried off without end.
    untilTime(now() + 15);
    const float out = glm::length(scout.transform().position() - stop);
    EXPECT_GT(out, 250) << "knocked back";
    EXPECT_LT(out, 450) << "and held there by its glide";
    // A child of the scout follows its moves, so the parent alone proves that the orb travels
    // along.
    EXPECT_EQ(at("GoldShield").transform().parent(), &scout.transform()) << "the orb goes with it";
}
