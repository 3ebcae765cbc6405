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
