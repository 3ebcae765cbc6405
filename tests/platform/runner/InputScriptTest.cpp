// Scripted input: what a script may say, and an event that cannot apply (a script driving the
// game: tests/shell/ScriptedInputTest.cpp).
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/runner/InputScript.h"
#include "support/CaseName.h"
#include "support/EngineRun.h"

using namespace kz;

// Each parameter pairs the text of a script with a fragment of the error it must give. The test
// body parses the first and looks for the second in the message, so covering a further fault takes
// one more pair in the list below.
class InputScriptErrors : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(InputScriptErrors, NameTheLineAndTheFault) {
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.parse("in.json", GetParam().first, error));
    EXPECT_NE(error.find(GetParam().second), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptErrors,
    ::testing::Values(std::pair{"[]", "an input script is"}, std::pair{"{\"events\": [1,]}", "trailing comma"},
                      std::pair{"{\"events\": [\n{\"do\": \"keyDown\", \"key\": \"W\"}]}", "in.json:2: event 0: an event needs \"at\""},
                      std::pair{"{\"events\": [{\"at\": -1, \"do\": \"keyDown\", \"key\": \"W\"}]}", "\"at\" is a game time"},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"jump\"}]}", "unknown event \"jump\""},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"keyDown\", \"key\": \"Hyper\"}]}", "must name a key"},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"axis\", \"axis\": \"Roll\"}]}", "needs \"axis\" and"},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"pointerDown\", \"x\": 1}]}", "needs \"x\" and \"y\""},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"call\", \"object\": \"A\"}]}", "needs \"object\", \"component\""},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"set\", \"object\": \"A\", \"component\": \"B\", \"field\": \"c\"}]}",
                                "\"value\""}),
    [](const auto& info) { return kz::test::caseName(info.param.second, info.index); });

// A script can parse and still fail later: the object's name is looked up in the world when the
// event falls due, not while parsing.
TEST(InputScript, AnEventThatCannotApplyStopsWithItsLine) {
    test::EngineRun run;
    ASSERT_TRUE(run.load("PackagesDemo"));
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("in.json", "{\"events\": [\n\n{\"frame\": 2, \"do\": \"call\", \"object\": \"Ghost\", "
                                        "\"component\": \"Button\", \"operation\": \"Press\"}]}",
                             error));
    // Frame 1 comes before the event's frame 2, so nothing is due and apply succeeds. The next
    // call reaches frame 2 and fails.
    EXPECT_TRUE(script.apply(0.0, 1, run.engine.world(), error));
    EXPECT_FALSE(script.apply(0.03, 2, run.engine.world(), error));
    EXPECT_NE(error.find("in.json:3: call at frame 2: no object \"Ghost\""), std::string::npos) << error;
}
