// The game's own input settings (content/input.json): every name the game reads is there, and
// the keyboard, mouse and game pad move what the controls say they move.
#include "InputTestSupport.h"

#include "platform/data/ContentDir.h"

#include <functional>

using namespace kz;

namespace {

// One physical control and what it must do. The press runs inside a fresh input frame with nothing
// else held.
struct Control {
    const char* what;
    std::function<void()> press;
    const char* name;  // the axis or button it moves
    float raw;         // the axis's unsmoothed reading (1 for a button that is held)
};

// The pad reports a stick pushed up as -1, while up must read as +1 on these axes, so the settings
// have to invert both sticks. Rows with a raw value of 0 are there to show that a key does not
// move a neighbouring axis. Space is listed twice because it drives two names, Fire1 and Jump.
const Control kControls[] = {
    {"W", [] { Input::setKey(Key::W, true); }, "Thrust", 1},
    {"S", [] { Input::setKey(Key::S, true); }, "Thrust", -1},
    {"W (thrust does not steer)", [] { Input::setKey(Key::W, true); }, "Vertical", 0},
    {"D (roll does not steer)", [] { Input::setKey(Key::D, true); }, "Horizontal", 0},
    {"Up", [] { Input::setKey(Key::Up, true); }, "Vertical", 1},
    {"Down", [] { Input::setKey(Key::Down, true); }, "Vertical", -1},
    {"Left", [] { Input::setKey(Key::Left, true); }, "Horizontal", -1},
    {"Right", [] { Input::setKey(Key::Right, true); }, "Horizontal", 1},
    {"Q", [] { Input::setKey(Key::Q, true); }, "Roll", -1},
    {"E", [] { Input::setKey(Key::E, true); }, "Roll", 1},
    {"A", [] { Input::setKey(Key::A, true); }, "Roll", -1},
    {"D", [] { Input::setKey(Key::D, true); }, "Roll", 1},
    {"left stick right", [] { Input::setPadAxis(PadAxis::LeftX, 1); }, "Horizontal", 1},
    {"left stick up", [] { Input::setPadAxis(PadAxis::LeftY, -1); }, "Vertical", 1},
    {"right stick up", [] { Input::setPadAxis(PadAxis::RightY, -1); }, "Thrust", 1},
    {"right stick down", [] { Input::setPadAxis(PadAxis::RightY, 1); }, "Thrust", -1},
    {"left shoulder", [] { Input::setPadButton(PadButton::LeftShoulder, true); }, "Roll", -1},
    {"right shoulder", [] { Input::setPadButton(PadButton::RightShoulder, true); }, "Roll", 1},
    {"mouse left", [] { Input::setMouseButton(0, true); }, "Fire1", 1},
    {"Space", [] { Input::setKey(Key::Space, true); }, "Fire1", 1},
    {"LeftControl", [] { Input::setKey(Key::LeftControl, true); }, "Fire1", 1},
    {"right trigger", [] { Input::setPadAxis(PadAxis::RightTrigger, 1); }, "Fire1", 1},
    {"mouse right", [] { Input::setMouseButton(1, true); }, "Fire2", 1},
    {"left trigger", [] { Input::setPadAxis(PadAxis::LeftTrigger, 1); }, "Fire2", 1},
    {"Escape", [] { Input::setKey(Key::Escape, true); }, "Cancel", 1},
    {"pad B", [] { Input::setPadButton(PadButton::B, true); }, "Cancel", 1},
    {"R", [] { Input::setKey(Key::R, true); }, "Reload", 1},
    {"pad X", [] { Input::setPadButton(PadButton::X, true); }, "Reload", 1},
    {"Space", [] { Input::setKey(Key::Space, true); }, "Jump", 1},
    {"pad Y", [] { Input::setPadButton(PadButton::Y, true); }, "Jump", 1},
};

class ContentInput : public kztest::InputFixture {
protected:
    // The base fixture is built first, so the state is already reset here. The folder has to be
    // set before its path is asked for. A constructor cannot use the ASSERT macros, as they return
    // from the function, hence the expect.
    ContentInput() {
        setContentDir(KOZMIK_CONTENT_DIR);
        std::string error;
        EXPECT_TRUE(Input::loadBindings(contentDir() / "input.json", error)) << error;
    }
};

}  // namespace

TEST_F(ContentInput, DefinesEveryNameTheGameReads) {
    // Buttons and axes share one set of names, so a single query covers both. The try form is used
    // because a plain read of a missing name gives 0, just like an axis at rest.
    for (const char* name : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Thrust", "Roll",
                             "Fire1", "Fire2", "Cancel", "Reload", "Jump"})
        EXPECT_TRUE(Input::tryGetAxis(name).has_value()) << name;
}

TEST_F(ContentInput, EachControlMovesItsAxisOrPressesItsButton) {
    for (const Control& c : kControls) {
        // Lets go of the control from the row before. If W were still held, the row for S would
        // read 0 instead of -1. The loaded settings survive the reset.
        Input::reset();
        frame(1.f / 60, c.press);
        // The raw value is at its full size after one short frame. The smoothed one may still be
        // on its way there.
        EXPECT_FLOAT_EQ(Input::getAxisRaw(c.name), c.raw) << c.what << " -> " << c.name;
        // A new button in the table has to be added here too, or its row checks only the raw value
        // and not the press itself.
        const bool isButton = std::string_view(c.name) == "Fire1" || std::string_view(c.name) == "Fire2" ||
                              std::string_view(c.name) == "Cancel" ||
                              std::string_view(c.name) == "Reload" || std::string_view(c.name) == "Jump";
        if (isButton) {
            EXPECT_TRUE(Input::getButtonDown(c.name)) << c.what << " -> " << c.name;
            EXPECT_TRUE(Input::getButton(c.name)) << c.what << " -> " << c.name;
        }
    }
    // No row may use a name that is not set up, since such a read logs an error. The message is
    // built only when the check fails, so there is then a first entry to show.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ContentInput, ThePadsBackButtonIsTheBackKeyAndItsAButtonSubmits) {
    frame(1.f / 60, [] {
        Input::setPadButton(PadButton::Back, true);
        Input::setPadButton(PadButton::A, true);
    });
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    EXPECT_TRUE(Input::getKeyDown(Key::Return));
    // Back must be up again before B is tried. While it was still held, Escape would show no new
    // press in any case and the check on B would prove nothing.
    frame(1.f / 60, [] { Input::releasePad(); });
    frame(1.f / 60, [] { Input::setPadButton(PadButton::B, true); });
    EXPECT_FALSE(Input::getKeyDown(Key::Escape)) << "B cancels a charge; it must not also pause the game";
    EXPECT_TRUE(Input::getButtonDown("Cancel"));
}

TEST_F(ContentInput, AStickInsideItsDeadZoneReadsNothingAndTheMouseMovesAByPixels) {
    frame(1.f / 60, [] {
        Input::setPadAxis(PadAxis::LeftX, 0.15f);
        Input::addMouseDelta({30, -10});
    });
    // An exact 0 and not merely a small value: 0.15 has to lie inside the dead zone of the stick.
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.f);
    const float mx = Input::getAxis("Mouse X"), my = Input::getAxis("Mouse Y");
    EXPECT_GT(mx, 0.f);
    EXPECT_LT(my, 0.f);
    // The movement was 30 by -10, so the ratio is -3 whatever the scale is. The sensitivity can be
    // tuned without touching this test, as long as both axes keep the same one.
    EXPECT_FLOAT_EQ(mx, -3 * my) << "both mouse axes scale pixels alike";
    // A frame that is fed nothing. Mouse movement is an amount per frame and has to start from 0
    // again, unlike a held key.
    frame(1.f / 60);
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.f) << "movement lasts one frame";
}

TEST_F(ContentInput, WithNothingLoadedTheContentFoldersSettingsAreReadOnFirstUse) {
    // Drops what the fixture loaded but leaves the content folder set. The next query then has to
    // find the file in that folder by itself.
    Input::resetBindings();
    EXPECT_TRUE(Input::isDefined("Thrust"));
    frame(1.f / 60, [] { Input::setMouseButton(0, true); });
    EXPECT_TRUE(Input::getButton("Fire1"));
}
