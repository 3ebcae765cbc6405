// Where a press goes: the top-most element, canvas groups, the game's own pointer, scripts.
#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using namespace kz;

// Buttons write their names into one list, so a test checks both who was clicked and in what
// order.
class Routing : public test::UiWorld {
protected:
    Button& button(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        GameObject& go = element(name, pos, size, parent);
        go.addComponent<Image>();
        auto* b = go.addComponent<Button>();
        // The name is captured by value because the listener outlives the call and the argument is
        // often a temporary string.
        b->onClick.addListener([this, name] { clicks.push_back(name); });
        return *b;
    }
    std::vector<std::string> clicks;
};

TEST_F(Routing, AClickReachesTheTopMostInteractableElement) {
    button("Back", {0, 0}, {400, 400});
    button("Front", {100, 0}, {200, 200});  // later sibling: drawn on top
    frames(1);
    // Front covers x 960 to 1160 and Back 760 to 1160, so 1060 hits both and Front wins, 810 hits
    // Back alone, and 10, 10 hits neither.
    tap({960 + 100, 540});
    tap({960 - 150, 540});
    tap({10, 10});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Front", "Back"}));
}

TEST_F(Routing, PressAndReleaseMustBeOnTheSameElement) {
    button("A", {-300, 0}, {200, 200});
    button("B", {300, 0}, {200, 200});
    frames(1);
    press({960 - 300, 540});
    moveTo({960 + 300, 540});
    // The press began on A and ends on B, so neither of them may report a click.
    release();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Routing, CanvasGroupsLockOrLetThrough) {
    button("Under", {0, 0}, {600, 600});
    GameObject& panel = element("Panel", {0, 0}, {600, 600});  // a later sibling: on top
    auto* group = panel.addComponent<CanvasGroup>();
    button("InPanel", {0, 0}, {100, 100}, &panel);
    frames(1);
    tap({960, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"InPanel"}));
    // The locked button still catches the press, so the count stays at 1: neither InPanel nor
    // Under hears it.
    group->interactable = false;  // blocks, but does nothing
    tap({960, 540});
    EXPECT_EQ(clicks.size(), 1u);
    group->blocksRaycasts = false;  // lets the press through to what lies below
    tap({960, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"InPanel", "Under"}));
}

TEST_F(Routing, APressOnAWidgetIsKeptFromTheGame) {
    button("Fire", {0, 0}, {200, 200});
    std::vector<std::string> game;
    frames(1);
    struct Watcher : Component {
        std::vector<std::string>* log;
        void eachFrame() override {
            if (Input::getMouseButtonDown(0)) log->push_back("down");
            if (Input::getMouseButton(0)) log->push_back("held");
            if (Input::getButton("Fire1")) log->push_back("fire");
        }
    };
    kz::registry().add<Watcher>("Watcher");
    // The log pointer is set before the next frame runs, because eachFrame writes through it as
    // soon as a button is down.
    engine.world().create("Watcher").addComponent<Watcher>()->log = &game;
    frames(1);
    tap({960, 540});
    // The message is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(game.empty()) << game.front();
    tap({100, 100});  // not on a widget: the game gets it
    // One entry of each kind means a single frame of the tap showed the game a button that is
    // down.
    EXPECT_EQ(game, (std::vector<std::string>{"down", "held", "fire"}));
}

TEST_F(Routing, ScriptedClickTapsTheElementsCentreAndRefusesHiddenOrCoveredOnes) {
    Button& b = button("Ok", {200, 0}, {200, 100});
    frames(1);
    std::string error;
    // The return value says whether the element can be reached; the click itself is checked after
    // further frames have run.
    ASSERT_TRUE(ui.click(b.gameObject(), error)) << error;
    frames(3);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Ok"}));

    GameObject& cover = element("Cover", {200, 0}, {300, 300});
    // An image without a button is enough to cover what lies under it, and the message names the
    // covering element by its path.
    cover.addComponent<Image>();
    EXPECT_FALSE(ui.click(b.gameObject(), error));
    EXPECT_NE(error.find("covered by \"Canvas/Cover\""), std::string::npos) << error;
    cover.setActive(false);
    // The cover is gone by now, so the position is the one reason left: the centre lies at 540 +
    // 5000, far above 1080.
    b.gameObject().transform().setLocalPosition({0, 5000, 0});
    EXPECT_FALSE(ui.click(b.gameObject(), error));
    EXPECT_NE(error.find("off screen"), std::string::npos) << error;
    // The button is still off screen as well, so this message shows that being inactive is
    // reported first.
    b.gameObject().setActive(false);
    EXPECT_FALSE(ui.click(b.gameObject(), error));
    EXPECT_NE(error.find("not active"), std::string::npos) << error;
}
