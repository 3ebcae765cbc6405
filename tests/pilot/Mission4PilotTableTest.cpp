// Mission 4 against the scripted pilots, ten seeds each, through the program as a person plays
// it: the perfect pilot wins every game, a pilot with a person's limits wins most, and left
// alone the ship never wins within twice the time the perfect pilot needs.
#include "Mission4Runs.h"
#include "PilotRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <thread>

using kz::test::Mission4Run;
using kz::test::ofPilot;
using kz::test::victories;

TEST(PilotTable, Mission4PerfectWinsAllHumanWinsMostNoneNever) {
    kz::test::Mission4Plan plan;
    plan.program = KOZMIK_EXE;
    plan.pilots = {"none", "human", "perfect"};
    plan.seeds = kz::test::seedsUpTo(10);
    plan.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u));
    const auto runs = kz::test::playMission4(plan);
    std::cout << kz::test::mission4Table(runs);
    for (const auto& r : runs) ASSERT_TRUE(r.error.empty()) << r.pilot << " seed " << r.seed << ": " << r.error;

    const auto none = ofPilot(runs, "none"), human = ofPilot(runs, "human"), perfect = ofPilot(runs, "perfect");
    EXPECT_EQ(victories(perfect), 10);
    EXPECT_GE(victories(human), 7);
    EXPECT_EQ(victories(none), 0);

    // A victory is the four shields, then the announcement, the teleport and the victory 15 s
    // after the fourth.
    double slowestPerfect = 0;
    for (const auto& r : runs) {
        if (r.outcome != "victory") continue;
        EXPECT_EQ(r.shields, 4) << r.pilot << " seed " << r.seed;
        EXPECT_NEAR(r.time - r.allPassed, 15, 0.1) << r.pilot << " seed " << r.seed;
        if (r.pilot == "perfect") slowestPerfect = std::max(slowestPerfect, r.time);
    }
    // Left alone the ship is lost, or at least still without a victory when twice the perfect
    // pilot's time has passed.
    for (const auto& r : none) {
        EXPECT_NE(r.outcome, "victory") << "seed " << r.seed;
        EXPECT_EQ(r.shields, 0) << "seed " << r.seed;
        if (r.outcome == "unfinished") EXPECT_GE(r.time, 2 * slowestPerfect) << "seed " << r.seed;
    }
}
