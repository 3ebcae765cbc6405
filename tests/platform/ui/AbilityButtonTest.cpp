// The ability button's three states as the player sees and presses them.
#include "UiFixture.h"
#include "platform/core/Time.h"
#include "platform/ui/AbilityButton.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

using namespace kz;

// Builds an ability button with its icon, shade, ring and countdown text, then drives it through
// taps and simulated frames. Its three callbacks append a word to one shared list, so comparing
// the whole list proves both which callback ran and that no other ran with it. Tests clear that
// list between presses, since it otherwise keeps growing.
class Ability : public test::UiWorld {
protected:
    Ability() {
        GameObject& go = element("Rockets", {0, 0}, {110, 110});
        go.addComponent<Image>();
        button = go.addComponent<AbilityButton>();
        iconImage = element("Icon", {0, 0}, {70, 70}, &go).addComponent<Image>();
        shade = element("Shade", {0, 0}, {100, 100}, &go).addComponent<Image>();
        shade->type = ImageType::Filled;
        ring = element("Ring", {0, 0}, {150, 150}, &go).addComponent<Image>();
        count = element("Count", {0, 0}, {100, 100}, &go).addComponent<Text>();
        button->icon = Ref<Image>(iconImage);
        button->cooldownShade = Ref<Image>(shade);
        button->readyRing = Ref<Image>(ring);
        button->countdown = Ref<Text>(count);
        button->onUse.addListener([this] { events.push_back("use"); });
        button->onNotReady.addListener([this] { events.push_back("not ready"); });
        button->onUnavailable.addListener([this] { events.push_back("unavailable"); });
        // Runs after the references and listeners are wired, so each test starts from a button
        // that has had a frame with all its parts.
        frames(1);
    }
    void tapIt() { tap(screenRectOf(button->gameObject())->center()); }

    AbilityButton* button = nullptr;
    Image *iconImage = nullptr, *shade = nullptr, *ring = nullptr;
    Text* count = nullptr;
    std::vector<std::string> events;
};

TEST_F(Ability, DisabledLooksItAndAPressOnlySaysUnavailable) {
    EXPECT_EQ(button->state(), AbilityState::Disabled);
    // Not interactable doesn't mean silent: the tap below must still reach the button and be
    // answered.
    EXPECT_FALSE(button->isInteractable());
    EXPECT_EQ(iconImage->color, button->iconDisabled);
    EXPECT_FALSE(shade->gameObject().activeSelf());
    EXPECT_FALSE(ring->gameObject().activeSelf());
    tapIt();
    EXPECT_EQ(events, (std::vector<std::string>{"unavailable"})) << "a tap on the grey button";
    events.clear();
    // Under a panel that has interaction off (a window over the HUD) it answers nothing at all.
    button->gameObject().addComponent<CanvasGroup>()->interactable = false;
    // Calls the button directly instead of tapping, so the silence can't come merely from the tap
    // missing it.
    button->press();
    EXPECT_TRUE(events.empty());
}

TEST_F(Ability, ACooldownShrinksInGameTimeThenTheAbilityIsReady) {
    button->startCooldown(2);
    frames(1);
    EXPECT_EQ(button->state(), AbilityState::CoolingDown);
    EXPECT_TRUE(shade->gameObject().activeSelf());
    EXPECT_FALSE(ring->gameObject().activeSelf());
    EXPECT_EQ(iconImage->color, button->iconCooling);
    tapIt();
    EXPECT_EQ(events, (std::vector<std::string>{"not ready"})) << "a press while cooling says so";

    // With the frame before the tap, about 1.06 of the 2 seconds have passed: 0.94 / 2 gives the
    // 0.47 fill, and the text shows 1.
    frames(62);  // a little over a second in
    EXPECT_NEAR(shade->fillAmount(), 0.47f, 0.03f) << "the dark sector is what is left to recharge";
    EXPECT_EQ(count->text, "1");
    Time::setTimeScale(0);
    const float left = button->cooldownLeft();
    frames(120);
    EXPECT_FLOAT_EQ(button->cooldownLeft(), left) << "paused, the cooldown holds still";
    // Must be restored before the next frames, or the cooldown would never finish.
    Time::setTimeScale(1);

    // About 0.94 seconds remain, so 70 frames leave some margin.
    frames(70);
    EXPECT_EQ(button->state(), AbilityState::Ready);
    EXPECT_FALSE(shade->gameObject().activeSelf());
    EXPECT_TRUE(ring->gameObject().activeSelf());
    EXPECT_EQ(iconImage->color, button->iconReady);
    // Drops the earlier "not ready", leaving just this tap's event to compare.
    events.clear();
    tapIt();
    EXPECT_EQ(events, (std::vector<std::string>{"use"}));

    // No frame runs from here on, so these state changes must take effect within the call.
    button->startCooldown(0);
    EXPECT_EQ(button->state(), AbilityState::Ready) << "no time to wait";
    button->setDisabled();
    EXPECT_EQ(button->state(), AbilityState::Disabled);
    EXPECT_FALSE(button->isInteractable());
}
