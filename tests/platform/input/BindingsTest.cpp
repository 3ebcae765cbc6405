// The input settings file: what a bad one says, and that a failed load changes nothing.
#include "InputTestSupport.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

using namespace kz;

namespace {

// One faulty settings text and a piece of the error it must give. Only a piece is compared, so the
// rest of the wording may change freely.
struct BadCase {
    const char* text;
    const char* message;  // part of the error, with its line
};

class BadSettings : public ::testing::TestWithParam<BadCase> {};

}  // namespace

TEST_P(BadSettings, AreRefusedWithTheLineAndTheFault) {
    InputBindings b;
    // The target starts with an axis of its own. A parser that cleared it or filled it as it went
    // would lose that entry or add to it, and the two checks at the end would show it.
    b.axes.push_back({"Kept", {}});
    std::string error;
    EXPECT_FALSE(parseInputBindings(GetParam().text, b, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    ASSERT_EQ(b.axes.size(), 1u) << "nothing half-read";
    EXPECT_EQ(b.axes[0].name, "Kept");
}

// A newline in some texts moves the fault to the second line, so a message that starts with "2:"
// proves the line is counted and not fixed at 1. The cases also keep the two kinds of binding
// apart: gravity belongs to keys and buttons, deadZone to analog inputs, and one binding cannot be
// both. A dead zone of 1 is refused because it would leave no travel to read.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSettings,
    ::testing::Values(
        BadCase{"{\"axes\": [1,]}", "trailing comma"},
        BadCase{"[]", "1: expected {\"axes\""},
        BadCase{"{\"axes\": [], \"buttons\": []}", "unknown setting \"buttons\""},
        BadCase{"{\"axes\": [\n{\"bindings\": [{\"positive\": [\"W\"]}]}]}", "2: an axis needs a \"name\""},
        BadCase{"{\"axes\": [{\"name\": \"Roll\"}]}", "axis \"Roll\" needs a list of \"bindings\""},
        BadCase{"{\"axes\": [{\"name\": \"Roll\",\n \"bindings\": [{\"positive\": [\"W\", \"Hyper\"]}]}]}",
                "2: axis \"Roll\" \"positive\": unknown input \"Hyper\""},
        BadCase{"{\"axes\": [{\"name\": \"Roll\", \"bindings\": [{\"positive\": [\"pad:lshoulder\"]}]}]}",
                "unknown input \"pad:lshoulder\""},
        BadCase{"{\"axes\": [{\"name\": \"Roll\", \"bindings\": [{\"positive\": [\"mouse:x\"]}]}]}",
                "unknown input \"mouse:x\""},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"axis\": \"pad:a\"}]}]}", "unknown analog input \"pad:a\""},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"axis\": \"pad:leftx\", \"positive\": [\"D\"]}]}]}",
                "either \"axis\" (analog) or \"negative\"/\"positive\""},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"sensitivity\": 2}]}]}", "either \"axis\""},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"axis\": \"pad:leftx\", \"deadZone\": 1}]}]}",
                "\"deadZone\" must be at least 0 and below 1"},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"axis\": \"pad:leftx\", \"gravity\": 3}]}]}",
                "unknown setting \"gravity\" for an analog binding"},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"positive\": [\"D\"], \"deadZone\": 0.1}]}]}",
                "unknown setting \"deadZone\" for a button binding"},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"positive\": [\"D\"], \"sensitivity\": 0}]}]}",
                "\"sensitivity\" must be above 0"},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"positive\": [\"D\"], \"gravity\": -1}]}]}",
                "\"gravity\" must be 0 or more"},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"positive\": [\"D\"], \"snap\": 1}]}]}",
                "\"snap\" must be true or false"},
        BadCase{"{\"axes\": [{\"name\": \"X\", \"bindings\": [{\"positive\": [\"D\"]}]},\n"
                " {\"name\": \"X\", \"bindings\": [{\"positive\": [\"A\"]}]}]}",
                "2: the axis \"X\" is defined twice"},
        BadCase{"{\"axes\": [], \"padKeys\": {\"z\": \"Escape\"}}", "unknown game-controller button \"z\""},
        BadCase{"{\"axes\": [], \"padKeys\": {\"a\": \"Enter\"}}", "unknown key \"Enter\""}));

TEST(InputBindingNames, ReadBackAsWritten) {
    // Each name must come back exactly as it was read, so settings written out with these names
    // can be read again.
    for (const char* name : {"W", "Escape", "LeftControl", "mouse:left", "mouse:x2", "pad:a", "pad:leftshoulder", "pad:touchpad",
                             "pad:righttrigger", "pad:lefttrigger"}) {
        auto b = inputButtonFromName(name);
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(inputButtonName(*b), name);
    }
    // The right trigger is in this list and the one above: it can be read as an analog value or
    // used as a button. Sticks and mouse movement are analog only.
    for (const char* name : {"pad:leftx", "pad:righttrigger", "mouse:x", "mouse:y", "mouse:wheel"}) {
        auto a = inputAnalogFromName(name);
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(inputAnalogName(*a), name);
    }
    // The phone's back key is the escape key.
    EXPECT_EQ(inputButtonFromName("Back"), (InputButton{InputButton::Kind::Key, static_cast<int>(Key::Escape)}));
    // An alias, so it is left out of the round trip above: it reads as the escape key, whose name
    // is written as Escape.
    EXPECT_EQ(keyFromName("Back"), Key::Escape);
    // The prefix alone names nothing. It must fail rather than fall back to some button.
    EXPECT_FALSE(inputButtonFromName("pad:"));
    EXPECT_FALSE(inputButtonFromName("pad:leftx")) << "a stick is no button";
    EXPECT_FALSE(inputButtonFromName("None"));
}

class LoadSettings : public kztest::InputFixture {
protected:
    // Has to stay declared above the reference below. Members are initialised in the order of
    // their declaration, and the reference is taken from this object.
    kz::test::TempDir scratch;
    const std::filesystem::path& dir = scratch.path();
};

TEST_F(LoadSettings, AFailedLoadKeepsTheSettingsInUseAndNamesTheFile) {
    // Settings that are known to work, so that there is something for the failed loads to damage.
    use(R"({"axes": [{"name": "Jump", "bindings": [{"positive": ["Space"]}]}]})");
    const auto file = dir / "input.json";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the load reads it. The unknown key name stands on the second line.
    std::ofstream(file) << "{\"axes\": [\n{\"name\": \"Jump\", \"bindings\": [{\"positive\": [\"Spacebar\"]}]}]}";
    std::string error;
    EXPECT_FALSE(Input::loadBindings(file, error));
    // Searching backwards from position 0 can only match at the start, so this asks that the error
    // begins with the file and the line.
    EXPECT_EQ(error.rfind(file.string() + ":2: ", 0), 0u) << error;
    // A file that does not exist fails in the same way as a faulty one: false, an error that names
    // it, and the old settings kept.
    EXPECT_FALSE(Input::loadBindings(dir / "missing.json", error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
    EXPECT_TRUE(Input::isDefined("Jump"));

    // Written over the faulty file, which shows that a failed load does not stop a later one from
    // the same path.
    std::ofstream(file, std::ios::trunc) << R"({"axes": [{"name": "Hop", "bindings": [{"positive": ["H"]}]}]})";
    ASSERT_TRUE(Input::loadBindings(file, error)) << error;
    // A load replaces the settings as a whole. Jump was in use until now and is not in the new
    // file, so it is gone rather than merged.
    EXPECT_FALSE(Input::isDefined("Jump"));
    frame(0.1f, [] { Input::setKey(Key::H, true); });
    EXPECT_TRUE(Input::getButton("Hop"));
}
