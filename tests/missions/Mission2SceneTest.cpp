// Mission 2 played headless from its content files: the briefing and the jets, the absorber's
// drag and the nitro it refuses, the scan with its read-out in both languages, the formula and
// the stone phase, the stones and their counters, the return to the base, the closing sequence
// with its timings, the victory and its stars, and the defeat.
#include "Mission2Fixture.h"
#include "flight/CameraFlightFollow.h"
#include "localization/LocalizationManager.h"
#include "missions/MissionSuccesfull.h"
#include "platform/anim/Animation.h"
#include "platform/app/SystemLanguage.h"
#include "platform/core/NumberFormat.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "support/CaseName.h"

#include <functional>
#include <map>

using namespace kz;
using kz::test::kMission2Ship;
using kz::test::Mission2Scene;

namespace {

// Looks the text up through the same manager singleton as the game, so the expected strings follow
// the language in force instead of being fixed in one language.
std::string localized(const char* key) { return LocalizationManager::instance.GetText(key); }

TEST_F(Mission2Scene, TheBriefingHidesTheHudForTenSecondsWhileTheJetsPassInTurn) {
    game.frames(1);
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler").activeSelf());
    EXPECT_FALSE(at(std::string(kMission2Ship) + "/GemiCanvas").activeSelf());
    // The cases here count frames at sixty a second (holdAt() turns seconds into frames that way),
    // so their timings rest on this value.
    EXPECT_EQ(game.engine.time().targetFrameRate, 60);

    // 9.95 and 10.05 stand three frames either side of the ten-second mark, so a briefing that
    // ends early or late by more than that fails.
    untilTime(9.95);
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler").activeSelf());
    untilTime(10.05);
    EXPECT_FALSE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_TRUE(at("MissionCanvas/Gizlenecekler").activeSelf());
    EXPECT_TRUE(at(std::string(kMission2Ship) + "/GemiCanvas").activeSelf());
    for (const char* tech : {"tech1", "tech2", "tech3"})
        EXPECT_TRUE(at(std::string("MissionCanvas/Gizlenecekler/") + tech).activeSelf()) << tech;

    // AS2 first at 1.7 s, then AS1 at 2.2 s, each once.
    const auto jets = played("sounds/jet_flyby.wav");
    // The list covers everything up to 10.05 s, so a size of two also proves that neither jet
    // passes a second time. The 0.02 s allowed on each start is just over one frame.
    ASSERT_EQ(jets.size(), 2u);
    EXPECT_EQ(jets[0].object, "JetSound2");
    EXPECT_NEAR(jets[0].time, 1.7, 0.02);
    EXPECT_EQ(jets[1].object, "JetSound1");
    EXPECT_NEAR(jets[1].time, 2.2, 0.02);
}

// One distance for DragRange, with whether the absorber's field must reach that far.
struct RangeCase {
    const char* name;
    float distance;  // from the absorber, straight towards the base
    bool inside;
};

class DragRange : public Mission2Scene, public ::testing::WithParamInterface<RangeCase> {};

// One rule decides the drag, the dark field, the scanner and the nitro refusal, so each distance
// checks all four together: they must switch at the same place.
TEST_P(DragRange, HoldsTheShipAndRefusesNitroOnlyInside) {
    untilTime(10.1);  // the nitro button is on the ship's HUD, shown when the briefing ends
    // The base lies on the -Z side of the absorber, hence the negative offset. shipAt() also runs
    // a frame, which the objective needs to notice the new position before the flags are read.
    shipAt(absorber() + Vec3(0, 0, -GetParam().distance));
    const bool inside = GetParam().inside;
    EXPECT_EQ(PlayerFlightControl::sürükleniyor, inside);
    EXPECT_EQ(at("EarthCamera/DarkField").activeSelf(), inside);
    EXPECT_EQ(at("Scanner").activeSelf(), inside);

    // Nitro with a full gauge: refused with the toast and the deny sound inside, granted outside.
    at(std::string(kMission2Ship) + "/GemiCanvas/N2O_Dolu").getComponent<Image>()->setFillAmount(1);
    // The gauge has been filled first, so an empty one cannot be the reason for a refusal and only
    // the distance decides.
    at(std::string(kMission2Ship) + "/GemiCanvas/N2O_Button").getComponent<Button>()->press();
    game.frames(1);
    GameObject* toast = game.find("Message(Clone)");
    if (inside) {
        ASSERT_NE(toast, nullptr) << "no toast for the refused nitro";
        ASSERT_NE(toast->getComponentInChildren<Text>(), nullptr);
        EXPECT_EQ(toast->getComponentInChildren<Text>()->text, localized("darkEnergy"));
        // 1000 is the speed a granted nitro sets, as the other branch expects, so any other value
        // here means that the press had no effect on the flight.
        EXPECT_NE(PlayerFlightControl::speed, 1000);
        EXPECT_FALSE(played("sounds/refusal_beep.wav").empty());
    } else {
        EXPECT_EQ(toast, nullptr);
        EXPECT_EQ(PlayerFlightControl::speed, 1000);
    }
}

// 2100 and 2100.5 pin the limit from both sides: the edge itself still counts as inside, half a
// unit further does not.
INSTANTIATE_TEST_SUITE_P(Mission2, DragRange,
                         ::testing::Values(RangeCase{"well inside", 1500, true},
                                           RangeCase{"right on the edge", 2100, true},
                                           RangeCase{"just outside", 2100.5f, false},
                                           RangeCase{"far away", 2600, false}),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

TEST_F(Mission2Scene, TheDragPullsAlongMinusZWhateverTheShipFaces) {
    game.frames(1);
    // The nose is turned across the expected pull, so a drag applied along the ship's own axis
    // would show up in x instead of z.
    ship().transform().setEulerAngles({0, 90, 0});  // nose to +X
    // The 300 units to the side tell a fixed -Z pull from one pointing straight away from the
    // absorber: the latter would have about a fifth of its length in x (300 of 1530), far beyond
    // the 0.05 allowed below.
    shipAt(absorber() + Vec3(300, 0, -1500));
    const Vec3 before = ship().transform().position();
    game.seconds(1);
    const Vec3 moved = ship().transform().position() - before;
    // The force acts as a speed here: one second in the field moves the ship by that many units,
    // within five per cent.
    EXPECT_NEAR(moved.z, -objective().force, objective().force * 0.05f);
    EXPECT_NEAR(moved.x, 0, 0.05);
    EXPECT_NEAR(moved.y, 0, 0.05);
}

TEST_F(Mission2Scene, TheScanCountsUpAtItsRateKeepsItsValueOutsideAndCompletesOnce) {
    // With the limit at 2100, 1500 is well inside the field and 2600 well outside it.
    const Vec3 inRange = absorber() + Vec3(0, 0, -1500), outside = absorber() + Vec3(0, 0, -2600);
    // Used throughout this case as per cent gained per second in range.
    const float rate = objective().analiz_süre;
    ASSERT_GT(rate, 0);
    holdAt(inRange, 4);
    // rate / 30 is what the scan gains in two frames at sixty a second, which allows for the
    // frames on which it starts and stops.
    EXPECT_NEAR(objective().scanPercent(), 4 * rate, rate / 30);
    const std::string shown = textOf("Scanner/ScanReadout/Yuzde");
    EXPECT_EQ(shown, localized("scanning") + "\n" + formatNumber(objective().scanPercent(), "#.00") + " % ");

    // Out of range: the percentage stays, the scanner and the dark field go, the drag lets go.
    holdAt(outside, 3);
    // The value is read after the ship has left, and must still be what the four seconds in range
    // gave. The remaining scan time is worked out from it below.
    const float kept = objective().scanPercent();
    EXPECT_NEAR(kept, 4 * rate, rate / 30);
    EXPECT_FALSE(at("Scanner").activeSelf());
    EXPECT_FALSE(at("EarthCamera/DarkField").activeSelf());
    EXPECT_FALSE(PlayerFlightControl::sürükleniyor);

    // Back in range it goes on from there, reaching 100 % after 100 / rate seconds in all, and the
    // read-out never shows 100: it turns into the completion word once.
    bool saw100 = false;
    double done = -1;
    const double back = now();
    // The cap of 20 s of frames makes a scan that never completes fail at the assertion after the
    // loop instead of running for ever. The ship is put back on every pass because the drag would
    // otherwise carry it off.
    for (int f = 0; f < 20 * 60 && done < 0; ++f) {
        ship().transform().setPosition(inRange);
        game.frames(1);
        // The read-out has two decimals, so these three digits can appear in a row only if the
        // percentage itself reaches one hundred.
        if (textOf("Scanner/ScanReadout/Yuzde").find("100") != std::string::npos) saw100 = true;
        if (textOf("Scanner/ScanReadout/Yuzde") == localized("completed")) done = now();
    }
    ASSERT_GT(done, 0) << "the scan never completed";
    EXPECT_FALSE(saw100);
    // Only the missing part is scanned again. At a rate of 10, for example, 40 % would be kept and
    // 6 s would remain; a scan restarted from zero would take 10 s and fail.
    EXPECT_NEAR(done - back, (100 - kept) / rate, 0.05);

    // 1.3 s later the formula; the ship canvas and the scanner go.
    untilTime(done + 1.25);
    // 1.25 and 1.35 s bracket the delay of 1.3 s by three frames on each side.
    EXPECT_FALSE(at("MissionCanvas/Formul").activeSelf());
    untilTime(done + 1.35);
    EXPECT_TRUE(at("MissionCanvas/Formul").activeSelf());
    EXPECT_FALSE(at(std::string(kMission2Ship) + "/GemiCanvas").activeSelf());
    EXPECT_FALSE(at("Scanner").activeSelf());
    // The formula comes before the stone phase, so this flag must still be down here. It is the
    // one stonePhase() waits for.
    EXPECT_FALSE(AbsorberKickBack::taslarUIAktif);
}

// The read-out is a function and not a plain string because the percentage is known only once the
// scan has run, and the languages differ in where they put the sign.
struct LanguageCase {
    const char* language;
    std::function<std::string(const std::string& word, const std::string& percent)> readout;
};

class ScanReadout : public Mission2Scene, public ::testing::WithParamInterface<LanguageCase> {
public:
    // This replaces the fixture's own SetUp, so it loads the scene itself, and only after the
    // language is chosen, so that the scene starts in that language.
    void SetUp() override {
        app::setSystemLanguageOverride(GetParam().language);
        load();
    }
    // The override is set outside the fixture object and would outlive it, so it is cleared to
    // keep the language from leaking into the cases that follow.
    void TearDown() override { app::clearSystemLanguageOverride(); }
};

TEST_P(ScanReadout, WritesThePercentageTheLanguagesWay) {
    // 0.05 s comes to three frames in holdAt(), which leaves the scan at a small fraction of its
    // rate per second.
    holdAt(absorber() + Vec3(0, 0, -1000), 0.05);  // below 1 %: no leading zero
    const std::string percent = formatNumber(objective().scanPercent(), "#.00");
    EXPECT_EQ(percent.front(), '.');
    EXPECT_EQ(textOf("Scanner/ScanReadout/Yuzde"), GetParam().readout(localized("scanning"), percent));
}

INSTANTIATE_TEST_SUITE_P(
    Mission2, ScanReadout,
    ::testing::Values(LanguageCase{"en", [](const std::string& w, const std::string& p) { return w + "\n" + p + " % "; }},
                      LanguageCase{"tr", [](const std::string& w, const std::string& p) { return w + "\n% " + p; }}),
    [](const auto& info) { return std::string(info.param.language); });

TEST_F(Mission2Scene, TheStonePhaseShowsTheStonesAndCountersAndBlinksTheTitleForSixSeconds) {
    stonePhase();
    // stonePhase() returns on the frame that sees the flag go up, so this is the start of the
    // phase to within a frame, and the blink and the six seconds are measured from it.
    const double start = now();
    EXPECT_FALSE(at("MissionCanvas/Formul").activeSelf());
    EXPECT_TRUE(at(std::string(kMission2Ship) + "/GemiCanvas").activeSelf());
    EXPECT_EQ(stones("MoonStones").size(), 4u);
    EXPECT_EQ(stones("MarsStones").size(), 4u);
    EXPECT_TRUE(at("MoonStones").activeSelf());
    EXPECT_TRUE(at("MarsStones").activeSelf());
    EXPECT_EQ(textOf("MissionCanvas/Gizlenecekler/MoonStone/moon_stone_adet"), "0/20");
    EXPECT_TRUE(at("MissionCanvas/Gizlenecekler/Gorev").activeSelf());
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler/Gorev/Aciklama").activeSelf());
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler/Gorev/AciklamaArkaplan").activeSelf());
    EXPECT_EQ(textOf("MissionCanvas/Gizlenecekler/Gorev/Baslik"), localized("collect_Stone2"));

    // The title shows and hides every half second, in its own colour.
    Text& title = *at("MissionCanvas/Gizlenecekler/Gorev/Baslik").getComponent<Text>();
    // The alpha is taken while the title is shown. Were it zero, the shown and hidden samples
    // below could not be told apart, hence the assertion.
    const float colourAlpha = title.color.a;
    ASSERT_GT(colourAlpha, 0);
    std::vector<float> alphas;
    for (int k = 0; k < 4; ++k) {
        // The samples fall in the middle of each half second, at 0.25, 0.75, 1.25 and 1.75 s, as
        // far as possible from the moments of change.
        untilTime(start + 0.25 + 0.5 * k);
        alphas.push_back(title.color.a);
    }
    EXPECT_EQ(alphas, (std::vector<float>{colourAlpha, 0, colourAlpha, 0}));

    untilTime(start + 5.95);
    EXPECT_TRUE(at("MissionCanvas/Gizlenecekler/Gorev").activeSelf());
    untilTime(start + 6.05);
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler/Gorev").activeSelf());
}

TEST_F(Mission2Scene, EachStoneCountsFiveUnitsAndTheTickComesAtTwenty) {
    stonePhase();
    // The pointers are taken while all four stones exist. The first one must not be used again
    // once it has been collected.
    std::vector<GameObject*> moon = stones("MoonStones");
    ASSERT_EQ(moon.size(), 4u);

    // Just over 50 units away a stone stays; at exactly 50 it is collected.
    const Vec3 s0 = moon[0]->transform().position();
    // The stone's position was copied beforehand, so both distances are measured from the same
    // point even after the stone has gone.
    shipAt(s0 + Vec3(50.5f, 0, 0));
    EXPECT_EQ(GezegenTas::adet_ay, 0);
    shipAt(s0 + Vec3(50, 0, 0));
    EXPECT_EQ(GezegenTas::adet_ay, 5);
    EXPECT_EQ(textOf("MissionCanvas/Gizlenecekler/MoonStone/moon_stone_adet"), "5/20");
    EXPECT_EQ(played("sounds/pick.wav").size(), 1u);
    // The stone needs this further frame to leave the group before the remaining ones are counted.
    game.frames(1);
    EXPECT_EQ(stones("MoonStones").size(), 3u) << "a collected stone goes";

    // Tells whether a counter's image shows the check mark, by the asset path of its sprite. An
    // image with no sprite counts as not ticked.
    auto tick = [&](const char* counter, const char* image) {
        const auto& sprite = at(std::string("MissionCanvas/Gizlenecekler/") + counter + "/" + image).getComponent<Image>()->sprite;
        return sprite && sprite->assetPath() == "textures/hud_check.png";
    };
    EXPECT_FALSE(tick("MoonStone", "tick_ay"));
    // Starts at 1 because the first stone is already gone. The three left add 15 to the 5 counted
    // so far, which makes the 20 the tick asks for.
    for (int k = 1; k < 4; ++k) shipAt(moon[static_cast<size_t>(k)]->transform().position());
    game.frames(1);
    EXPECT_EQ(GezegenTas::adet_ay, 20);
    EXPECT_EQ(GezegenTas::adet_mars, 0);
    EXPECT_EQ(textOf("MissionCanvas/Gizlenecekler/MoonStone/moon_stone_adet"), "20/20");
    EXPECT_TRUE(tick("MoonStone", "tick_ay"));
    EXPECT_FALSE(tick("MarsStone", "tick_mars"));
    EXPECT_FALSE(objective().returning()) << "one kind is not enough";

    collect("MarsStones");
    EXPECT_EQ(GezegenTas::adet_mars, 20);
    EXPECT_EQ(textOf("MissionCanvas/Gizlenecekler/MarsStone/mars_stone_adet"), "20/20");
    EXPECT_TRUE(tick("MarsStone", "tick_mars"));
    // One sound for each stone of both kinds, four and four: a stone counted twice would give
    // more.
    EXPECT_EQ(played("sounds/pick.wav").size(), 8u);

    // Both at 20: the return, the title asking for it on the objective panel.
    EXPECT_TRUE(objective().returning());
    EXPECT_TRUE(at("MissionCanvas/Gizlenecekler/Gorev").activeSelf());
    EXPECT_EQ(textOf("MissionCanvas/Gizlenecekler/Gorev/Baslik"), localized("bringto_base"));
}

TEST_F(Mission2Scene, TheBaseDoesNothingBeforeTheReturnAndArrivalIsStrictlyWithin200) {
    stonePhase();
    // This point is about 153 units from the base (30 up, 150 back), well within the 200 of an
    // arrival, so only the missing stones can be holding it off.
    shipAt(base() + Vec3(0, 30, -150));
    game.frames(5);
    EXPECT_FALSE(objective().arrived()) << "no arrival before both kinds are complete";
    collect("MoonStones");
    collect("MarsStones");
    ASSERT_TRUE(objective().returning());

    // The stones were collected far from here, so the ship has to be brought back. The pair 200
    // and 199.9 shows that the comparison is strict, unlike the drag's, which includes its edge.
    shipAt(base() + Vec3(0, 0, -200));
    EXPECT_FALSE(objective().arrived()) << "exactly 200 is not there yet";
    shipAt(base() + Vec3(0, 0, -199.9f));
    ASSERT_TRUE(objective().arrived());
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler").activeSelf());
    EXPECT_FALSE(at(std::string(kMission2Ship) + "/GemiCanvas").activeSelf());
    // From the arrival on the camera no longer follows the ship, and the throttle is set back to
    // zero.
    EXPECT_FALSE(at("EarthCamera").getComponent<CameraFlightFollow>()->enabled());
    EXPECT_FLOAT_EQ(at(std::string(kMission2Ship) + "/GemiCanvas/ThrSlider").getComponent<Slider>()->value(), 0);
}

// What the closing sequence shows, and when (seconds after the arrival).
struct Moment {
    const char* what;
    double at;
    std::function<bool(Mission2Scene&)> seen;
};

// The object must carry a ParticleSystem, as the component is used unchecked.
bool playing(GameObject& g) { return g.getComponent<ParticleSystem>()->isPlaying(); }

TEST_F(Mission2Scene, TheClosingSequenceRunsOnItsTimesAndEndsInTheVictory) {
    stonePhase();
    collect("MoonStones");
    collect("MarsStones");
    // About 171 units from the base, so this single placement is enough for the arrival.
    Vec3 to = base() + Vec3(-120, 20, -120);
    shipAt(to);
    ASSERT_TRUE(objective().arrived());
    const double arrival = now();
    // Drops the sounds of the earlier phases, so that the first hit for a clip below belongs to
    // the closing sequence.
    heard.clear();

    const std::vector<Moment> moments = {
        {"the base turns", 4, [](Mission2Scene& s) { return s.at("Basement").getComponent<Animation>()->isPlaying(); }},
        {"the charge effects orbit", 7, [](Mission2Scene& s) { return playing(s.at("Basement/Charge1")); }},
        {"the main charge", 9, [](Mission2Scene& s) { return playing(s.at("Basement/ChargeMain")); }},
        {"the laser", 13, [](Mission2Scene& s) { return s.at("LaserBeam").activeSelf(); }},
        {"the explosion", 16, [](Mission2Scene& s) { return playing(s.at("AbsorberPatlama")); }},
        {"the portal", 19.5, [](Mission2Scene& s) { return playing(s.at("Portal")); }},
        {"the portal closes", 22.5, [](Mission2Scene& s) { return !s.at("Absorber").activeSelf(); }},
        {"the victory", 34.5, [](Mission2Scene& s) { return s.game.store.hasKey("Mission2Passed"); }},
    };
    std::map<std::string, double> first;
    const Vec3 guardStart = at("Guard1").transform().position();
    float portalScaleAtClose = -1;
    // The victory stops the game's time, which ends the loop. The 36 s cap leaves 1.5 s beyond the
    // last moment for a sequence that never gets there.
    for (int f = 0; f < 36 * 60 && Time::timeScale() > 0; ++f) {
        game.frames(1);
        for (const Moment& m : moments)
            if (!first.count(m.what) && m.seen(*this)) first[m.what] = now() - arrival;
        // Taken once, on the frame the portal begins to close; the negative start value marks it
        // as not yet taken. The shrinking is judged against it after the loop.
        if (first.count("the portal closes") && portalScaleAtClose < 0)
            portalScaleAtClose = at("Portal").transform().localScale().x;
        // This second lies between the portal's opening at 19.5 s and its closing at 22.5 s, when
        // the pull must already have brought the guard nearer than it started.
        if (now() - arrival < 22 && now() - arrival > 21) {
            // The portal pulls the guards and the absorber in.
            EXPECT_LT(glm::length(at("Guard1").transform().position() - at("PortalSon").transform().position()),
                      glm::length(guardStart - at("PortalSon").transform().position()));
        }
    }
    for (const Moment& m : moments) {
        ASSERT_TRUE(first.count(m.what)) << m.what << " never came";
        // 0.03 s is a little under two frames, so a moment may be seen one frame late but not two.
        EXPECT_NEAR(first[m.what], m.at, 0.03) << m.what;
    }

    // Along the way: the base stopped turning, facing the absorber; the charges orbited; the dark
    // and red blasts went with the explosion; the portal shrank; the sounds came on their times.
    EXPECT_FALSE(at("Basement").getComponent<Animation>()->enabled());
    // Both vectors have unit length, so a dot product of 1 means the same direction: +Z, the way
    // from the base to the absorber.
    EXPECT_NEAR(glm::dot(at("Basement").transform().forward(), Vec3(0, 0, 1)), 1, 1e-3);
    EXPECT_FALSE(at("Absorber/RedBlast").activeSelf());
    EXPECT_FALSE(at("Absorber/DarkBlast").getComponent<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(at("Basement/ChargeMain").activeSelf());
    EXPECT_LT(at("Portal").transform().localScale().x, portalScaleAtClose * 0.2f);
    // Gives the time of a clip's first playing, counted from the arrival. A clip never heard gives
    // -1, which fails every comparison below.
    auto firstSound = [&](const char* clip) {
        auto h = played(clip);
        return h.empty() ? -1.0 : h.front().time - arrival;
    };
    EXPECT_NEAR(firstSound("sounds/destroyer_turn.wav"), 4, 0.03);
    EXPECT_NEAR(firstSound("sounds/beam_blast.wav"), 13, 0.03);
    // The sound is expected 1.5 s after the explosion effect itself, which starts at 16 s.
    EXPECT_NEAR(firstSound("sounds/explosion.wav"), 17.5, 0.03);
    EXPECT_NEAR(firstSound("sounds/victory_jingle.wav"), 34.5, 0.03);

    // The victory: the key, the result window with the stars of a ship that lost nothing, the
    // fireworks, the music silent, the HUD gone, the game standing still; the ship parked.
    EXPECT_EQ(game.store.getInt("Mission2Passed"), 1);
    // A window is on screen when its local position is zero; the result and game over windows stay
    // active elsewhere until then, so activeSelf() would not tell.
    EXPECT_EQ(at("MissionCanvas/BolumBasarili").transform().localPosition(), Vec3(0));
    EXPECT_EQ(fullStars(), 5);
    EXPECT_TRUE(at("EarthCamera/Fisek1").activeSelf());
    EXPECT_TRUE(at("EarthCamera/Fisek2").activeSelf());
    EXPECT_FLOAT_EQ(at("BackgroundMusic").getComponent<AudioSource>()->volume, 0);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_LT(glm::length(ship().transform().position() - at("GemisPos").transform().position()), 5);
    const double frozen = now();
    // Frames go on running here, but with the time scale at zero the scene's clock must not move.
    game.seconds(1);
    EXPECT_EQ(now(), frozen);
}

struct StarsCase {
    float health;
    int stars;
};

class VictoryStars : public Mission2Scene, public ::testing::WithParamInterface<StarsCase> {};

// Calls the victory directly, without scan, stones or closing sequence, so that the health left is
// the only thing that varies.
TEST_P(VictoryStars, FollowTheHealthLeft) {
    game.frames(1);
    // ChangeHealth2 takes damage, not the new value, so the difference is passed: a ship at 1500
    // loses 301 to end at 1199.
    health().ChangeHealth2(health().currentHealth - GetParam().health);
    ASSERT_FLOAT_EQ(health().healthSlider->value(), GetParam().health);
    objective().Victory();
    EXPECT_EQ(fullStars(), GetParam().stars) << "health " << GetParam().health;
    EXPECT_EQ(game.store.getInt("Mission2Passed"), 1);
}

// The stars change every 300 points and each limit belongs to the higher count: 1200 still gives
// five and 1199 four, 300 gives two and 299 one. The last point of health is still worth one star.
INSTANTIATE_TEST_SUITE_P(Mission2, VictoryStars,
                         ::testing::Values(StarsCase{1500, 5}, StarsCase{1200, 5}, StarsCase{1199, 4},
                                           StarsCase{900, 4}, StarsCase{899, 3}, StarsCase{600, 3},
                                           StarsCase{300, 2}, StarsCase{299, 1}, StarsCase{1, 1}),
                         [](const auto& info) { return "Health" + std::to_string(static_cast<int>(info.param.health)); });

TEST_F(Mission2Scene, TheShipsDeathEndsInTheGameOverWindowWithoutAVictory) {
    // Waits until the briefing is over, because the HUD is hidden before that and its
    // disappearance would prove nothing.
    untilTime(10.5);
    health().ChangeHealth2(health().currentHealth);
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler").activeSelf());
    // The window and the stop come 4 s after the death; the extra 0.2 s carries the run just past
    // them.
    game.seconds(4.2);
    EXPECT_EQ(at("MissionCanvas/GameOverPanel").transform().localPosition(), Vec3(0));
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(game.store.hasKey("Mission2Passed"));
}

TEST_F(Mission2Scene, AShipLostDuringTheClosingSequenceIsNotAVictory) {
    stonePhase();
    collect("MoonStones");
    collect("MarsStones");
    shipAt(base() + Vec3(-120, 20, -120));
    ASSERT_TRUE(objective().arrived());
    // The game over stops the game 4 s after the death: a death 3 s before the victory is due
    // must not be followed by it.
    game.seconds(31.5);
    // The death falls at about 31.5 s, so the game over stops the game at about 35.5 s, a second
    // after the victory's 34.5 s. The stop alone therefore cannot prevent the victory; the death
    // itself has to.
    health().ChangeHealth2(health().currentHealth);
    // Long enough to pass both the moment of the victory and that of the game over.
    game.seconds(5);
    EXPECT_FALSE(game.store.hasKey("Mission2Passed"));
    EXPECT_NE(at("MissionCanvas/BolumBasarili").transform().localPosition(), Vec3(0));
    EXPECT_EQ(at("MissionCanvas/GameOverPanel").transform().localPosition(), Vec3(0));
}

}  // namespace
