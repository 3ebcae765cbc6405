// Mission 1 against the scripted pilots, ten seeds each, through the program as a person plays
// it: left alone the Earth falls every time; a pilot with a person's limits wins most games,
// with ratings that differ from game to game; the perfect pilot wins them all.
#include "Mission1Runs.h"
#include "PilotRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <thread>
#include <vector>

using kz::test::Mission1Run;
using kz::test::ofPilot;
using kz::test::victories;

TEST(PilotTable, NoneLosesHumanWinsMostWithSpreadStarsPerfectWinsAll) {
    kz::test::Mission1Plan plan;
    plan.program = KOZMIK_EXE;
    plan.pilots = {"none", "human", "perfect"};
    plan.seeds = kz::test::seedsUpTo(10);
    plan.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u));
    const auto runs = kz::test::playMission1(plan);
    std::cout << kz::test::mission1Table(runs);
    for (const auto& r : runs) ASSERT_TRUE(r.error.empty()) << r.pilot << " seed " << r.seed << ": " << r.error;

    const auto none = ofPilot(runs, "none"), human = ofPilot(runs, "human"), perfect = ofPilot(runs, "perfect");
    for (const auto& r : none) {
        EXPECT_EQ(r.outcome, "defeat") << "seed " << r.seed;
        EXPECT_EQ(r.kills, 0) << "seed " << r.seed;
    }
    EXPECT_GE(victories(human), 7);
    std::set<int> stars;
    for (const auto& r : human)
        if (r.outcome == "victory") stars.insert(r.stars);
    EXPECT_GE(stars.size(), 2u) << "the human pilot's ratings should differ from game to game";
    EXPECT_FALSE(stars.size() == 1 && *stars.begin() == 5) << "not all five stars";
    EXPECT_EQ(victories(perfect), 10);
    // The victories are a mission played out: the countdown's five minutes after the briefing.
    for (const auto& r : runs)
        if (r.outcome == "victory") EXPECT_NEAR(r.time, 10 + 300 + 0.8, 0.2) << r.pilot << " seed " << r.seed;
}

// The same pilot with the same seeds at 30 frames a second as at 60: the fight must play alike,
// winning as often and killing about as many (a value counted per frame instead of per second,
// in the game or in the pilot's eye, shows here as a mission lost only on a slow device).
TEST(PilotTable, Mission1PlaysAlikeAtThirtyAndSixtyFramesASecond) {
    std::vector<Mission1Run> at[2];
    const double steps[2] = {0, 1.0 / 30};
    for (int i = 0; i < 2; ++i) {
        kz::test::Mission1Plan plan;
        plan.program = KOZMIK_EXE;
        plan.pilots = {"human"};
        plan.seeds = kz::test::seedsUpTo(10);
        plan.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u));
        plan.dt = steps[i];
        at[i] = kz::test::playMission1(plan);
        std::cout << kz::test::mission1Table(at[i]);
        for (const auto& r : at[i]) ASSERT_TRUE(r.error.empty()) << "seed " << r.seed << ": " << r.error;
    }
    EXPECT_GE(victories(at[1]), 7) << "at 30 frames a second";
    double kills[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        for (const auto& r : at[i]) kills[i] += r.kills / 10.0;
    EXPECT_NEAR(kills[1], kills[0], 6) << "mean kills at 30 against 60 frames a second";
}
