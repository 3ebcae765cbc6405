// How named axes and buttons read: smoothing, snapping, dead zones, several bindings on one
// name, names that are not set up, button edges and the "any key" query.
#include "InputTestSupport.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

#include <cmath>

using namespace kz;

namespace {

// One key axis: D pushes it up, A down; 2 units a second towards the target, 4 back to 0.
std::string keyAxis(bool snap, float gravity) {
    // The braces of the JSON are split across raw strings so that gravity and snap can be spliced
    // in. A gravity of 4 becomes 4.000000, which still reads as a number.
    return R"({"axes": [{"name": "Steer", "bindings": [{"negative": ["A"], "positive": ["D"],
              "sensitivity": 2, "gravity": )" +
           std::to_string(gravity) + R"(, "snap": )" + (snap ? "true" : "false") + "}]}]}";
}

// Must differ from the three direction values. Being above 0 it already counts as D held, and the
// test adds A for it by name.
constexpr int kBoth = 2;  // A and D held together

// One run of a smoothed axis. The frames are a single sequence, so each expected reading builds on
// the one before it and a row cannot be moved or dropped on its own.
struct SmoothCase {
    const char* what;
    bool snap;
    float gravity;
    // Keys held in each frame of 0.1 s (+1: D, -1: A, 0: none, kBoth) and the reading after it.
    std::vector<std::pair<int, float>> frames;
};

// Googletest wants one fixture class per suite, so the parameterised cases have their own and the
// plain tests share the other.
class Smoothing : public kztest::InputFixture, public ::testing::WithParamInterface<SmoothCase> {};
class Axes : public kztest::InputFixture {};

// Reads the axis in its frame step, as game code does.
struct Reader : Component {
    // Owned by the test, not the component. It must be set before the first frame runs, because
    // the frame step writes through it without a null check.
    std::vector<float>* seen = nullptr;
    void eachFrame() override { seen->push_back(Input::getAxis("Steer")); }
};
KZ_REGISTER_COMPONENT(Reader);

}  // namespace

// With frames of 0.1 s, a sensitivity of 2 moves the value by 0.2 a frame and a gravity of 4
// brings it back by 0.4 a frame. The expected numbers all come from these two steps.
TEST_P(Smoothing, FollowsSensitivityGravityAndSnap) {
    const SmoothCase& c = GetParam();
    use(keyAxis(c.snap, c.gravity));
    for (size_t i = 0; i < c.frames.size(); ++i) {
        const int held = c.frames[i].first;
        // Both keys are written in each frame, pressed or not. Going from 1 to -1 thus releases D
        // as it presses A; without that the two would be held together and cancel.
        frame(0.1f, [held] {
            Input::setKey(Key::D, held > 0);
            Input::setKey(Key::A, held < 0 || held == kBoth);
        });
        EXPECT_NEAR(Input::getAxis("Steer"), c.frames[i].second, 1e-5f) << c.what << ", frame " << i;
        // The raw reading skips the smoothing. In the first release frame of the first case the
        // smoothed axis still reads 0.2 while the raw one is already 0.
        EXPECT_EQ(Input::getAxisRaw("Steer"), held == kBoth ? 0.f : static_cast<float>(held)) << c.what << ", frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Smoothing,
    ::testing::Values(
        SmoothCase{"hold, then release", false, 4, {{1, 0.2f}, {1, 0.4f}, {1, 0.6f}, {0, 0.2f}, {0, 0}, {0, 0}}},
        SmoothCase{"a long hold stops at full deflection", false, 4,
                   {{1, 0.2f}, {1, 0.4f}, {1, 0.6f}, {1, 0.8f}, {1, 1}, {1, 1}}},
        SmoothCase{"reversal without snap passes through 0", false, 4, {{1, 0.2f}, {1, 0.4f}, {-1, 0.2f}, {-1, 0}, {-1, -0.2f}}},
        SmoothCase{"reversal with snap starts from 0", true, 4, {{1, 0.2f}, {1, 0.4f}, {-1, -0.2f}, {1, 0.2f}}},
        SmoothCase{"no gravity keeps the value", false, 0, {{1, 0.2f}, {1, 0.4f}, {0, 0.4f}, {0, 0.4f}}},
        SmoothCase{"both keys cancel out", false, 4, {{1, 0.2f}, {1, 0.4f}, {kBoth, 0}}}));

TEST_F(Axes, AnalogBindingsApplyDeadZoneSensitivityAndInvert) {
    use(R"({"axes": [
        {"name": "Stick", "bindings": [{"axis": "pad:leftx", "deadZone": 0.2}]},
        {"name": "Fast", "bindings": [{"axis": "pad:leftx", "sensitivity": 4}]},
        {"name": "Up", "bindings": [{"axis": "pad:lefty", "invert": true}]},
        {"name": "Wheel", "bindings": [{"axis": "mouse:wheel", "sensitivity": 10}]}]})");
    struct Case {
        float x, stick, fast;
    };
    // Travel past the dead zone is stretched over the full range, so there is no jump at its edge:
    // with 0.2, a stick at 0.6 reads (0.6 - 0.2) / 0.8 = 0.5, and 1 still reads 1. The sign is
    // kept. Fast multiplies first and is then limited: 0.1 * 4 = 0.4, but 0.6 * 4 = 2.4 reads as
    // 1.
    for (const Case& c : {Case{0.1f, 0, 0.4f}, Case{0.2f, 0, 0.8f}, Case{0.6f, 0.5f, 1}, Case{-1, -1, -1}, Case{-0.6f, -0.5f, -1}}) {
        frame(0.1f, [&] { Input::setPadAxis(PadAxis::LeftX, c.x); });
        EXPECT_NEAR(Input::getAxis("Stick"), c.stick, 1e-6f) << c.x;
        EXPECT_NEAR(Input::getAxis("Fast"), c.fast, 1e-6f) << c.x << ": a pad reading stays within -1..1";
    }
    frame(0.1f, [] {
        Input::setPadAxis(PadAxis::LeftY, 0.5f);
        Input::setPadAxis(PadAxis::RightX, std::nanf(""));  // ignored
        Input::addScroll(0.1f);
    });
    EXPECT_FLOAT_EQ(Input::getAxis("Up"), -0.5f);
    // The wheel is scaled by its sensitivity and not by the frame time: 0.1 * 10 = 1, where a rate
    // over 0.1 s would give 0.1.
    EXPECT_FLOAT_EQ(Input::getAxis("Wheel"), 1.f);
}

TEST_F(Axes, AnAxisReadsItsStrongestBinding) {
    // Of several bindings the one furthest from 0 decides and its sign is kept; they are not added
    // up. The inverted left trigger makes a one-way input pull the axis below 0.
    use(R"({"axes": [{"name": "Thrust", "bindings": [
        {"negative": ["S"], "positive": ["W"], "sensitivity": 5, "gravity": 5},
        {"axis": "pad:righttrigger"},
        {"axis": "pad:lefttrigger", "invert": true}]}]})");
    // The key binding and the right trigger both rest at 0, so even a small negative reading wins.
    // The trigger keeps its 0.3 in the later frames, as nothing sets it again.
    frame(0.1f, [] { Input::setPadAxis(PadAxis::LeftTrigger, 0.3f); });
    EXPECT_FLOAT_EQ(Input::getAxis("Thrust"), -0.3f);
    // One frame at a sensitivity of 5 gives 5 * 0.1 = 0.5. A sum with the trigger would read 0.2
    // instead.
    frame(0.1f, [] { Input::setKey(Key::W, true); });
    EXPECT_FLOAT_EQ(Input::getAxis("Thrust"), 0.5f) << "the key's 0.5 beats the trigger's -0.3";
    frame(0.1f, [] { Input::setPadAxis(PadAxis::RightTrigger, 0.8f); });
    EXPECT_FLOAT_EQ(Input::getAxis("Thrust"), 1.f) << "the held key reached 1, never more";
}

TEST_F(Axes, UndefinedNamesFailForTheCallerAndAreLoggedOncePerName) {
    use(R"({"axes": [{"name": "Roll", "bindings": [{"negative": ["Q"], "positive": ["E"]}]}]})");
    // The try calls answer an unknown name with an empty optional and log nothing, so a caller can
    // tell "not set up" from an axis that rests at 0.
    EXPECT_FALSE(Input::tryGetAxis("Thrust").has_value());
    EXPECT_FALSE(Input::tryGetAxisRaw("Thrust").has_value());
    EXPECT_FALSE(Input::isDefined("Thrust"));
    EXPECT_TRUE(errors.empty()) << "trying is not an error";
    frame(0.1f, [] { Input::setKey(Key::E, true); });
    // Twelve failing reads in all, yet one line for each name: the smoothed and raw reads share
    // one report, and so do the held and pressed queries.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Input::getAxis("Thrust"), 0.f);
        EXPECT_EQ(Input::getAxisRaw("Thrust"), 0.f);
        EXPECT_FALSE(Input::getButton("Fire1"));
        EXPECT_FALSE(Input::getButtonDown("Fire1"));
    }
    // An assert rather than an expect, because the next lines index both entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("\"Thrust\" is not set up"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"Fire1\" is not set up"), std::string::npos) << errors[1];
    // Only the sign is checked, since the settings above give no sensitivity and the amount would
    // depend on the default.
    EXPECT_GT(Input::getAxis("Roll"), 0.f);
    // An override stands in for a defined axis only.
    Input::setAxisOverride("Thrust", 0.5f);
    EXPECT_FALSE(Input::tryGetAxis("Thrust").has_value());
    // The override replaces the reading although E is still held and pushes the axis up.
    Input::setAxisOverride("Roll", -0.25f);
    EXPECT_FLOAT_EQ(Input::getAxis("Roll"), -0.25f);
    // An empty optional takes the override away. E was never released, so the live value shows
    // through again.
    Input::setAxisOverride("Roll", std::nullopt);
    EXPECT_GT(Input::getAxis("Roll"), 0.f);
}

TEST_F(Axes, AButtonWithSeveralInputsGoesDownAndUpOnce) {
    // Two bindings, three inputs, one button: it is down while at least one input is down. The
    // edges belong to the button as a whole, so only the first press and the last release count.
    use(R"({"axes": [{"name": "Fire1", "bindings": [{"positive": ["LeftControl", "mouse:left"]}, {"positive": ["pad:a"]}]}]})");
    frame(0.1f, [] { Input::setMouseButton(0, true); });
    EXPECT_TRUE(Input::getButtonDown("Fire1"));
    frame(0.1f, [] { Input::setKey(Key::LeftControl, true); });
    EXPECT_FALSE(Input::getButtonDown("Fire1")) << "already held by the mouse";
    frame(0.1f, [] { Input::setPadButton(PadButton::A, true); });
    EXPECT_FALSE(Input::getButtonDown("Fire1"));
    // Two of the three inputs are let go in one frame; the pad's A alone has to keep the button
    // down.
    frame(0.1f, [] {
        Input::setMouseButton(0, false);
        Input::setKey(Key::LeftControl, false);
    });
    EXPECT_TRUE(Input::getButton("Fire1"));
    EXPECT_FALSE(Input::getButtonUp("Fire1")) << "the pad still holds it";
    frame(0.1f, [] { Input::setPadButton(PadButton::A, false); });
    EXPECT_TRUE(Input::getButtonUp("Fire1"));
    EXPECT_FALSE(Input::getButton("Fire1"));
    // A tap inside one frame is both a press and a release.
    frame(0.1f, [] {
        // Both changes fall between two frame starts. Comparing the held state from one frame to
        // the next would miss the tap, so the edges have to be noted as the changes arrive.
        Input::setKey(Key::LeftControl, true);
        Input::setKey(Key::LeftControl, false);
    });
    EXPECT_TRUE(Input::getButtonDown("Fire1"));
    EXPECT_TRUE(Input::getButtonUp("Fire1"));
    // A press the UI took is not the gun's.
    frame(0.1f, [] {
        // The order is that of a real click: the press arrives first and is captured afterwards,
        // in the same frame. The capture has to hide both the edge and the held state.
        Input::setMouseButton(0, true);
        Input::captureMouseButton(0);
    });
    EXPECT_FALSE(Input::getButtonDown("Fire1"));
    EXPECT_FALSE(Input::getButton("Fire1"));
}

TEST_F(Axes, ATriggerIsAButtonFromHalfWay) {
    use(R"({"axes": [{"name": "Fire1", "bindings": [{"positive": ["pad:righttrigger"]}]}]})");
    struct Pull {
        float value;
        bool held, down, up;
    };
    // The pulls are one sequence, and the edge flags depend on the row before. 0.6 is no new press
    // only because 1.0 was already held.
    const Pull pulls[] = {
        {0.3f, false, false, false},  // a light touch is not a press
        {0.5f, true, true, false},    // half way presses
        {1.0f, true, false, false},   // held on
        {0.6f, true, false, false},
        {0.2f, false, false, true},   // let back: released
        {0.0f, false, false, false},
    };
    for (const Pull& p : pulls) {
        frame(0.1f, [&] { Input::setPadAxis(PadAxis::RightTrigger, p.value); });
        EXPECT_EQ(Input::getButton("Fire1"), p.held) << p.value;
        EXPECT_EQ(Input::getButtonDown("Fire1"), p.down) << p.value;
        EXPECT_EQ(Input::getButtonUp("Fire1"), p.up) << p.value;
    }
}

TEST_F(Axes, PadKeysAndTheKeyboardHoldOneKeyTogether) {
    // The padKeys table makes a pad button act as a keyboard key. The key then has two holders,
    // and its edges come from the two taken together, as with a button that has several inputs.
    use(R"({"axes": [], "padKeys": {"back": "Escape"}})");
    frame(0.1f, [] { Input::setKey(Key::Escape, true); });
    frame(0.1f, [] { Input::setPadButton(PadButton::Back, true); });
    EXPECT_FALSE(Input::getKeyDown(Key::Escape)) << "already held";
    frame(0.1f, [] { Input::setKey(Key::Escape, false); });
    EXPECT_TRUE(Input::getKey(Key::Escape)) << "the pad still holds it";
    EXPECT_FALSE(Input::getKeyUp(Key::Escape));
    // Letting go of the whole pad drops its Back button, the last holder, so the key's release
    // falls in this frame.
    frame(0.1f, [] { Input::releasePad(); });
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));
    EXPECT_FALSE(Input::getKey(Key::Escape));
}

TEST_F(Axes, AnyKeyCoversKeysMouseButtonsPadButtonsAndTouches) {
    // No axes are defined, which shows that the query looks at the inputs themselves and not at
    // bindings.
    use(R"({"axes": []})");
    struct Case {
        const char* what;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"key", [] { Input::setKey(Key::U, true); }},
        {"mouse button", [] { Input::setMouseButton(1, true); }},
        {"pad button", [] { Input::setPadButton(PadButton::Start, true); }},
        {"touch", [] { Input::setTouches({Touch{0, {10, 10}, {0, 0}, Touch::Phase::Began}}); }},
    };
    for (const Case& c : cases) {
        // Clears what the last case left held; otherwise the check that nothing is pressed would
        // fail from the second case on.
        Input::reset();
        frame(0.1f);
        EXPECT_FALSE(Input::anyKey()) << c.what;
        EXPECT_FALSE(Input::anyKeyDown()) << c.what;
        frame(0.1f, c.press);
        EXPECT_TRUE(Input::anyKeyDown()) << c.what;
        EXPECT_TRUE(Input::anyKey()) << c.what;
        // Touches come as a list with phases, so the test has to turn a new finger into a resting
        // one by hand. For the other cases the list is empty, and their key or button stays held
        // by itself.
        frame(0.1f, [] {
            auto t = Input::touches();
            for (auto& f : t) f.phase = Touch::Phase::Stationary;
            Input::setTouches(t);
        });
        EXPECT_FALSE(Input::anyKeyDown()) << c.what << ": only the first frame";
        EXPECT_TRUE(Input::anyKey()) << c.what;
    }
    frame(0.1f, [] { Input::addMouseDelta({5, 5}); });
    EXPECT_TRUE(Input::anyKey()) << "the last case's finger is still down";
    Input::reset();
    frame(0.1f, [] { Input::addMouseDelta({5, 5}); });
    EXPECT_FALSE(Input::anyKey()) << "moving the mouse presses nothing";
}

TEST_F(Axes, AKeyPressedDuringThePollMovesItsAxisInThatSameFrame) {
    use(keyAxis(false, 4));
    Engine engine;
    InputSystem input;
    // The window is a system of its own after the input system: it feeds the keys after the
    // input frame has begun.
    struct Window : EngineSystem {
    SystemKind kind() const override { return SystemKind::Render; }
        // Sent again at each poll, so the key stays down until the test changes it.
        bool press = false;
        void pollInput() override { Input::setKey(Key::D, press); }
    } window;
    // The input system goes in before the window, so its frame has begun by the time the window's
    // keys arrive.
    engine.addSystem(&input);
    engine.addSystem(&window);
    std::vector<float> seen;
    engine.world().create("Reader").addComponent<Reader>()->seen = &seen;
    engine.frame(0.1);
    window.press = true;
    engine.frame(0.1);
    engine.frame(0.1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], 0.f);
    // The reader sees 0.2 in the very frame in which the key came. A frame of lag would give 0
    // here and 0.2 in the next.
    EXPECT_NEAR(seen[1], 0.2f, 1e-5f);
    EXPECT_NEAR(seen[2], 0.4f, 1e-5f);
    // Both systems are locals declared after the engine and are destroyed before it, so they are
    // taken out first and the engine is not left with pointers to them.
    engine.removeSystem(&window);
    engine.removeSystem(&input);
}
