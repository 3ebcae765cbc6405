// The runner's program, run headless with the engine alone (the engine's own program,
// kozmik_engine, on one of the engine's demo scenes): what it traces and dumps, and how a bad
// command line or input script ends it. The game's own runs: tests/shell/HeadlessRunTest.cpp.
#include "support/RunGame.h"

using namespace kz;
using kz::test::GameRun;
using kz::test::TempDir;
using kz::test::runGame;

TEST(HeadlessRun, ARunTracesEveryLineWithItsTimesAndDumpsTheWorldItEndsIn) {
    TempDir dir;
    GameRun r = runGame(dir, {"--scene", "PackagesDemo", "--frames", "90"});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.scenes(), std::vector<std::string>{"PackagesDemo"});
    ASSERT_FALSE(r.trace.empty());
    for (const auto& e : r.trace) ASSERT_TRUE(e.contains("frame") && e.contains("time") && e.contains("unscaledTime")) << e;
    EXPECT_EQ(r.dump["frame"], 90);
    EXPECT_NEAR(r.dump["unscaledTime"].get<double>(), 1.5, 1e-6) << "90 frames of 1/60 s";
    EXPECT_EQ(r.dump["scene"], "PackagesDemo");
    // The ship has flown along its path by then: the dump shows the follower's field.
    const Json* follower = nullptr;
    for (const auto& o : r.dump["objects"])
        if (o["path"] == "Ship")
            for (const auto& c : o["components"])
                if (c["type"] == "PathFollower") follower = &c;
    ASSERT_NE(follower, nullptr);
    EXPECT_GT((*follower)["fields"]["distanceTravelled"].get<double>(), 1.0);
}

TEST(HeadlessRun, BadInvocationsFailWithAClearMessage) {
    TempDir dir;
    std::ofstream(dir.path() / "bad.json") << "{\"events\": [\n{\"at\": 1, \"do\": \"fly\"}]}";
    std::ofstream(dir.path() / "ghost.json")
        << R"({"events": [{"at": 0.1, "do": "click", "object": "NoSuchButton"}]})";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"--warp"}, 2, "unknown flag \"--warp\""},
        {{"--scene", "Mission9"}, 2, "there is no scene \"Mission9\""},
        // The engine alone knows none of the game's types: a game scene is refused, naming one.
        {{"--scene", "MainMenu"}, 2, "unknown component type"},
        {{"--input", (dir.path() / "missing.json").string()}, 2, "the input script: cannot open"},
        {{"--input", (dir.path() / "bad.json").string()}, 2, "bad.json:2: event 0: unknown event \"fly\""},
        {{"--scene", "PackagesDemo", "--seconds", "1", "--input", (dir.path() / "ghost.json").string()}, 1,
         "no object \"NoSuchButton\""},
    };
    for (const auto& c : cases) {
        GameRun r = runGame(dir, c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args[0] << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
}

