// Mission 2 against the scripted pilots, ten seeds each, through the program as a person plays
// it: the perfect pilot wins every game, a pilot with a person's limits wins most, and left
// alone the ship never wins within twice the time the perfect pilot needs; also at 30 frames a
// second.
#include "Mission2Runs.h"
#include "PilotRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <thread>

using kz::test::Mission2Run;
using kz::test::ofPilot;
using kz::test::victories;

TEST(PilotTable, Mission2PerfectWinsAllHumanWinsMostNoneNever) {
    kz::test::Mission2Plan plan;
    plan.program = KOZMIK_EXE;
    plan.pilots = {"none", "human", "perfect"};
    plan.seeds = kz::test::seedsUpTo(10);
    plan.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u));
    const auto runs = kz::test::playMission2(plan);
    std::cout << kz::test::mission2Table(runs);
    for (const auto& r : runs) ASSERT_TRUE(r.error.empty()) << r.pilot << " seed " << r.seed << ": " << r.error;

    const auto none = ofPilot(runs, "none"), human = ofPilot(runs, "human"), perfect = ofPilot(runs, "perfect");
    EXPECT_EQ(victories(perfect), 10);
    EXPECT_GE(victories(human), 7);
    EXPECT_EQ(victories(none), 0);

    // A victory is the whole mission: the scan, 20 units of each stone, the return, then the
    // closing sequence's 34.5 s.
    double slowestPerfect = 0;
    for (const auto& r : runs) {
        if (r.outcome != "victory") continue;
        EXPECT_GT(r.scanned, 10) << r.pilot << " seed " << r.seed;
        EXPECT_EQ(r.moonUnits, 20) << r.pilot << " seed " << r.seed;
        EXPECT_EQ(r.marsUnits, 20) << r.pilot << " seed " << r.seed;
        EXPECT_NEAR(r.time - r.arrived, 34.5, 0.05) << r.pilot << " seed " << r.seed;
        EXPECT_GT(r.stars, 0);
        if (r.pilot == "perfect") slowestPerfect = std::max(slowestPerfect, r.time);
    }
    // Left alone the ship is lost, or at least still without a victory when twice the perfect
    // pilot's time has passed.
    for (const auto& r : none) {
        EXPECT_NE(r.outcome, "victory") << "seed " << r.seed;
        if (r.outcome == "unfinished") EXPECT_GE(r.time, 2 * slowestPerfect) << "seed " << r.seed;
    }
}

// A device that manages only 30 frames a second heats the gun twice as much per shot and gives
// the guards longer to close in; the mission must still be won there.
TEST(PilotTable, Mission2StaysWinnableAtThirtyFramesASecond) {
    kz::test::Mission2Plan plan;
    plan.program = KOZMIK_EXE;
    plan.pilots = {"human", "perfect"};
    plan.seeds = kz::test::seedsUpTo(10);
    plan.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u));
    plan.dt = 1.0 / 30;
    const auto runs = kz::test::playMission2(plan);
    std::cout << kz::test::mission2Table(runs);
    for (const auto& r : runs) ASSERT_TRUE(r.error.empty()) << r.pilot << " seed " << r.seed << ": " << r.error;
    EXPECT_EQ(victories(ofPilot(runs, "perfect")), 10);
    EXPECT_GE(victories(ofPilot(runs, "human")), 7);
}
