// Moving the selection with the arrow keys: along rows and columns to the widget the player can
// reach, into a window while one is up, never onto the flight HUD; a selected slider takes the
// arrows along its axis; Return presses what is selected.
#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenWindow.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiNavigation.h"

using namespace kz;

namespace {

class Navigation : public test::UiWorld {
protected:
    // A row of three buttons over a fourth, a slider at the bottom, a HUD button at the left and
    // a window (down at first) with two buttons.
    Navigation() {
        hud = &element("Hud", {-800, 0}, {200, 200});
        hud->addComponent<HudElement>();
        button("Fire", {0, 0}, {200, 200}, hud);
        button("A", {-400, 300}, {200, 100});
        button("B", {0, 300}, {200, 100});
        button("C", {400, 300}, {200, 100});
        button("D", {50, 0}, {200, 100});
        GameObject& s = element("Volume", {0, -300}, {600, 60});
        s.addComponent<Image>();
        slider = s.addComponent<Slider>();
        slider->maxValue = 10;
        slider->wholeNumbers = true;
        slider->setValue(5);
        window = &element("Window", {0, 0}, {900, 500});
        window->addComponent<Image>();
        window->addComponent<ScreenWindow>();
        button("No", {-200, -150}, {300, 100}, window);
        button("Yes", {200, -150}, {300, 100}, window);
        window->setActive(false);
        frames(1);
    }

    void button(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        GameObject& go = element(name, pos, size, parent);
        go.addComponent<Image>();
        go.addComponent<Button>()->onClick.addListener([this, name] { clicks.push_back(name); });
    }
    void key(Key k) {
        next([k] { Input::setKey(k, true); });
        frames(1);
        next([k] { Input::setKey(k, false); });
        frames(1);
    }
    std::string selected() const {
        GameObject* go = EventSystem::currentSelectedGameObject();
        return go ? go->name() : "none";
    }

    GameObject *hud = nullptr, *window = nullptr;
    Slider* slider = nullptr;
    std::vector<std::string> clicks;
};

}  // namespace

TEST_F(Navigation, ArrowsFollowRowsAndColumnsAndStopAtTheEdge) {
    EventSystem::setSelectedGameObject(nullptr);
    EXPECT_FALSE(ui.keyFocus());
    key(Key::Right);
    EXPECT_EQ(selected(), "A") << "the first press picks the first widget, never the HUD's";
    EXPECT_TRUE(ui.keyFocus());
    struct Step {
        Key key;
        const char* expect;
    } steps[] = {{Key::Right, "B"}, {Key::Right, "C"}, {Key::Right, "C"},  // nothing further right
                 {Key::Down, "D"},  {Key::Down, "Volume"}, {Key::Up, "D"}, {Key::Up, "B"},
                 {Key::Left, "A"},  {Key::Left, "A"}};  // the HUD's Fire button is left of A, but not a stop
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(selected(), s.expect);
    }
    key(Key::Return);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});

    press({100, 100});  // the pointer takes over: no frame any more
    EXPECT_FALSE(ui.keyFocus());
}

TEST_F(Navigation, ASelectedSliderStepsItsValueAlongItsAxis) {
    slider->select();
    key(Key::Right);
    EXPECT_EQ(selected(), "Volume");
    EXPECT_FLOAT_EQ(slider->value(), 6);
    key(Key::Left);
    key(Key::Left);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    key(Key::Up);
    EXPECT_EQ(selected(), "D") << "across its axis the arrows move on";
    EXPECT_FLOAT_EQ(slider->value(), 4);

    EXPECT_FLOAT_EQ(sliderStep(0, 1, false), 0.05f);
    EXPECT_FLOAT_EQ(sliderStep(0, 5, true), 1);
}

TEST_F(Navigation, WhileAWindowIsUpOnlyItsButtonsAreReached) {
    EventSystem::setSelectedGameObject(nullptr);
    window->setActive(true);
    frames(1);
    ASSERT_TRUE(ui.windowUp());
    key(Key::Down);
    EXPECT_EQ(selected(), "No");
    key(Key::Right);
    EXPECT_EQ(selected(), "Yes");
    key(Key::Up);
    EXPECT_EQ(selected(), "Yes") << "B and C behind the window are out of reach";
    key(Key::Return);
    EXPECT_EQ(clicks, std::vector<std::string>{"Yes"});

    window->setActive(false);
    frames(1);
    key(Key::Up);
    EXPECT_EQ(selected(), "A") << "the selection gone with the window, the first press starts again";

    // A widget the window covers is not pressed by Return, even while selected.
    Transform* b = canvasObject->transform().find("B");
    ASSERT_TRUE(b);
    EventSystem::setSelectedGameObject(&b->gameObject());
    window->setActive(true);
    frames(1);
    key(Key::Return);
    EXPECT_EQ(clicks, std::vector<std::string>{"Yes"});
}
