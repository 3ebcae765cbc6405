// Windows that own the screen: when one is up, and what steps aside for it (the HUD, the
// components' overlay drawing, the pointer for everything but the windows).
#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenWindow.h"
#include "platform/ui/UiLayout.h"
#include "support/CaseName.h"

using namespace kz;

namespace {

// Counts overlay callbacks, so a test can tell drawing that was held back from drawing that took
// place.
struct OverlayProbe : Component {
    int draws = 0;
    void onOverlayDraw() override { ++draws; }
};
KZ_REGISTER_COMPONENT(OverlayProbe);

// The window starts active, so a test that needs it down first switches it off and runs a frame.
// The centres of Fire (960, 240) and MenuButton (260, 940) lie outside the window's 560..1360 x
// 290..790, so when they get no click, it is the modal rule at work and not the window's picture
// covering them.
class Windows : public test::UiWorld {
protected:
    Windows() {
        hud = &element("Hud", {0, -300}, {1920, 200});
        hud->addComponent<HudElement>();
        fire = button("Fire", {0, 0}, {200, 200}, hud);
        menu = button("MenuButton", {-700, 400}, {200, 100});
        window = &element("Window", {0, 0}, {800, 500});
        window->addComponent<Image>();
        windowPart = window->addComponent<ScreenWindow>();
        ok = button("Ok", {0, -150}, {300, 100}, window);
        probe = engine.world().create("Pointer").addComponent<OverlayProbe>();
    }

    Button* button(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        GameObject& go = element(name, pos, size, parent);
        go.addComponent<Image>();
        auto* b = go.addComponent<Button>();
        b->onClick.addListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // Gives screen pixels ready for tap(). The element must be under a canvas, since the optional
    // rectangle is used without a check.
    Vec2 centre(const Button* b) { return screenRectOf(b->gameObject())->center(); }

    GameObject *hud = nullptr, *window = nullptr;
    Button *fire = nullptr, *menu = nullptr, *ok = nullptr;
    ScreenWindow* windowPart = nullptr;
    OverlayProbe* probe = nullptr;
    std::vector<std::string> clicks;
};

struct UpCase {
    const char* name;
    bool active;
    Vec3 position;
    float alpha;
    bool up;
};

// Uses a bare canvas instead of the HUD set-up, so the one window alone decides the answer.
class WindowUp : public test::UiWorld, public ::testing::WithParamInterface<UpCase> {};

}  // namespace

TEST_P(WindowUp, WhileActiveVisibleAndOnScreen) {
    const UpCase& c = GetParam();
    GameObject& w = element("Window", {0, 0}, {800, 500});
    auto* part = w.addComponent<ScreenWindow>();
    w.addComponent<CanvasGroup>()->alpha = c.alpha;
    w.transform().setLocalPosition(c.position);
    // Alpha, position and activity are all set before the first frame, so the window is judged in
    // its final state.
    w.setActive(c.active);
    frames(1);
    EXPECT_EQ(part->isUp(), c.up);
    // With a single window its own answer and that of the whole UI must agree.
    EXPECT_EQ(ui.windowUp(), c.up);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowUp,
    ::testing::Values(UpCase{"shown at its place", true, {0, 0, 0}, 1, true},
                      UpCase{"hidden by deactivation", false, {0, 0, 0}, 1, false},
                      UpCase{"parked above the screen", true, {0, 2000, 0}, 1, false},
                      UpCase{"parked below the screen", true, {0, -2000, 0}, 1, false},
                      UpCase{"faded out", true, {0, 0, 0}, 0, false},
                      UpCase{"shown off centre", true, {300, 200, 0}, 1, true},
                      UpCase{"half faded in", true, {0, 0, 0}, 0.5f, true}),
    [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

TEST_F(Windows, WhileAWindowIsUpTheHudStepsAsideAndOnlyTheWindowTakesThePointer) {
    window->setActive(false);
    frames(1);
    EXPECT_TRUE(ui.shows(fire->gameObject()));
    tap(centre(fire));
    tap(centre(menu));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Fire", "MenuButton"}));
    // Read after the taps, because they run frames too and so add draws of their own.
    const int drawsBefore = probe->draws;
    frames(2);
    // One overlay call per frame, so two frames add exactly two.
    EXPECT_EQ(probe->draws, drawsBefore + 2) << "the pointer draws while no window is up";

    window->setActive(true);
    frames(1);
    ASSERT_TRUE(ui.windowUp());
    EXPECT_FALSE(ui.shows(fire->gameObject())) << "the HUD is hidden";
    // The HUD's root has no picture of its own, yet it must be reported as hidden along with its
    // children.
    EXPECT_FALSE(ui.shows(*hud));
    EXPECT_TRUE(ui.shows(menu->gameObject())) << "the rest stays, dimmed";
    EXPECT_TRUE(ui.shows(ok->gameObject()));
    const int drawsUp = probe->draws;
    frames(3);
    EXPECT_EQ(probe->draws, drawsUp) << "no pointer or markers over a window";

    clicks.clear();
    tap(centre(fire));
    tap(centre(menu));
    tap(centre(ok));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Ok"})) << "the window is modal";
    std::string error;
    // A scripted click obeys the modal rule too, although the menu button is still shown.
    EXPECT_FALSE(ui.click(menu->gameObject(), error));

    // The window stays active here; its position alone, with the centre at y 3540, takes it down.
    window->transform().setLocalPosition({0, 3000, 0});  // parked again
    frames(1);
    EXPECT_FALSE(ui.windowUp());
    EXPECT_TRUE(ui.shows(fire->gameObject()));
    clicks.clear();
    tap(centre(fire));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Fire"}));
    frames(1);
    // Not an exact count, since the tap ran frames of its own.
    EXPECT_GT(probe->draws, drawsUp);
}

TEST_F(Windows, HidingTheHudsLeadingPartSetsTheWholeHudAsideWithoutAWindow) {
    window->setActive(false);
    GameObject& shipHud = element("ShipHud", {0, 300}, {600, 200});
    // The leading part is a sibling of Hud and not its parent, so what follows cannot come from
    // plain inheritance of activity.
    shipHud.addComponent<HudElement>()->leads = true;
    frames(1);
    EXPECT_FALSE(ui.hudAside());
    EXPECT_TRUE(ui.shows(fire->gameObject()));

    shipHud.setActive(false);  // the game hides the ship's HUD (a death, a briefing)
    frames(1);
    EXPECT_TRUE(ui.hudAside());
    EXPECT_FALSE(ui.windowUp()) << "no window, no veil";
    EXPECT_FALSE(ui.shows(fire->gameObject())) << "the rest of the HUD goes with it";
    EXPECT_TRUE(ui.shows(menu->gameObject()));
    // The count is read once the HUD is already aside, so the two frames after it must add
    // nothing.
    const int draws = probe->draws;
    frames(2);
    EXPECT_EQ(probe->draws, draws) << "and the pointer";
    clicks.clear();
    tap(centre(menu));
    EXPECT_EQ(clicks, (std::vector<std::string>{"MenuButton"})) << "everything else takes the pointer as before";

    // Setting the HUD aside is not permanent: it comes back with its leading part, with no other
    // call.
    shipHud.setActive(true);
    frames(1);
    EXPECT_FALSE(ui.hudAside());
    EXPECT_TRUE(ui.shows(fire->gameObject()));
}
