// The toast: names by style, a new toast replaces those on screen, timing in unscaled time.
#include "PackagesFixture.h"
#include "platform/packages/Toast.h"
#include "platform/packages/ToastMessage.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

using namespace kz;

// Needs no setup of its own, since `Toast::show` builds the whole object, canvas included. Tests
// find the toast by its name in the world, which depends on the style, and then run frames to
// follow its layout, fade and end.
class ToastTest : public test::PackagesWorld {};

TEST_F(ToastTest, StyleOneIsMessageCloneAndStyleTwoIsMessage2Clone) {
    Toast::show("darkEnergy", 2);
    // No frame has run yet: the object is there as soon as the call returns.
    GameObject* one = engine.world().find("Message(Clone)");
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one->getComponent<Canvas>(), nullptr);
    auto* label = one->getComponentInChildren<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "darkEnergy");
    EXPECT_FALSE(one->getComponentsInChildren<Image>().empty());
    EXPECT_EQ(engine.world().find("Message2(Clone)"), nullptr);

    // The last argument picks the style, and with it the name of the object.
    Toast::show("Mission2MustPassed", 2, ToastPosition::Center, 2);
    EXPECT_EQ(engine.world().find("Message(Clone)"), nullptr);  // replaced at once
    GameObject* two = engine.world().find("Message2(Clone)");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getComponentInChildren<Text>()->text, "Mission2MustPassed");
}

TEST_F(ToastTest, ANewToastRemovesTheOnesOnScreen) {
    Toast::show("a", 5);
    frames(3);
    Toast::show("b", 5);
    frames(1);
    Toast::show("c", 5, ToastPosition::Bottom);
    frames(1);
    auto toasts = engine.world().findObjectsOfType<ToastMessage>();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->text, "c");
    // The fixture makes no canvas, so a count of 1 shows that the replaced toasts took theirs with
    // them.
    EXPECT_EQ(engine.world().findObjectsOfType<Canvas>().size(), 1u);
}

TEST_F(ToastTest, ItGoesAfterItsSecondsOfUnscaledTimeEvenWhenTheGameIsPaused) {
    // With a scale of 0 game time stands still, so a toast counting scaled time would never go.
    engine.time().timeScale = 0;  // a pause or result window
    Toast::show("alreadyselected", 2);
    // The two counts lie on either side of the limit: still there after 119 / 60 s, gone after 120
    // / 60 s.
    frames(119);  // 1.983 s
    EXPECT_NE(engine.world().find("Message(Clone)"), nullptr);
    frames(1);  // 2.000 s
    EXPECT_EQ(engine.world().find("Message(Clone)"), nullptr);
    frames(1);
    EXPECT_TRUE(engine.world().findObjectsOfType<ToastMessage>().empty());
}

TEST_F(ToastTest, ItIsDrawnAboveOtherCanvasesAndLetsTapsThrough) {
    GameObject& c = engine.world().create("Canvas");
    c.addComponent<Canvas>()->sortingOrder = 100;
    Toast::show("hello", 2);
    GameObject* t = engine.world().find("Message(Clone)");
    ASSERT_NE(t, nullptr);
    // It must exceed the order of the other canvas, or that one would be drawn over the toast.
    EXPECT_GT(t->getComponent<Canvas>()->sortingOrder, 100);
    frames(1);
    // The other canvas has nothing on it to hit, so null here means that the toast was passed
    // over.
    EXPECT_EQ(ui.hitTest({960, 540}), nullptr);  // the toast takes no pointer
}

TEST_F(ToastTest, CentreAndBottomPlacement) {
    Toast::show("centre", 2, ToastPosition::Center);
    // The panel's rectangle is read after a frame, once the layout has had a chance to run.
    frames(1);
    auto centre = screenRectOf(*engine.world().find("Message(Clone)/Panel"));
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->center().y, 540, 1);
    EXPECT_NEAR(centre->center().x, 960, 1);
    Toast::show("bottom", 2, ToastPosition::Bottom);
    frames(1);
    // The first toast was replaced, so the same path now leads to the new panel.
    auto bottom = screenRectOf(*engine.world().find("Message(Clone)/Panel"));
    ASSERT_TRUE(bottom.has_value());
    // y grows upwards from the lower edge, so a small value is near the bottom; the next check
    // keeps the panel's lower edge on the screen.
    EXPECT_LT(bottom->center().y, 300);
    EXPECT_GT(bottom->y, 0);
    EXPECT_NEAR(bottom->center().x, 960, 1);
}

TEST_F(ToastTest, ItFadesInAndOut) {
    Toast::show("fade", 1);
    // Valid only while this toast lives, so the test stays within its 1 s.
    auto* g = engine.world().find("Message(Clone)")->getComponent<CanvasGroup>();
    EXPECT_EQ(g->alpha, 0);
    frames(30);
    EXPECT_FLOAT_EQ(g->alpha, 1);
    // 55 frames, about 0.92 s of the 1 s, so the fade-out has begun but is not over.
    frames(25);
    EXPECT_LT(g->alpha, 1);
    EXPECT_GT(g->alpha, 0);
}

TEST_F(ToastTest, TheTwoStylesLookDifferent) {
    Toast::show("one", 2, ToastPosition::Center, 1);
    GameObject* one = engine.world().find("Message(Clone)/Panel");
    ASSERT_NE(one, nullptr);
    // Copied by value, because the next toast replaces this one and its image.
    const Color c1 = one->transform().find("Background/Middle")->gameObject().getComponent<Image>()->color;
    EXPECT_EQ(one->transform().find("Border"), nullptr);
    Toast::show("two", 2, ToastPosition::Center, 2);
    GameObject* two = engine.world().find("Message2(Clone)/Panel");
    ASSERT_NE(two, nullptr);
    const Color c2 = two->transform().find("Background/Middle")->gameObject().getComponent<Image>()->color;
    EXPECT_NE(two->transform().find("Border"), nullptr);  // an amber rim
    EXPECT_FALSE(c1 == c2);
}

TEST_F(ToastTest, AShowToastComponentShowsOneFromSceneData) {
    GameObject& go = engine.world().create("Toasts");
    auto* s = go.addComponent<ShowToast>();
    s->text = "skill_ready";
    // The fields are set before the first frame, as the component acts on them when it starts.
    s->showOnStart = true;
    s->delay = 0.5f;
    s->bottom = true;
    // 29 frames are about 0.483 s, just short of the delay; the 31 reached below are about 0.517
    // s, just past it.
    frames(29);
    EXPECT_EQ(engine.world().find("Message(Clone)"), nullptr);
    frames(2);
    ASSERT_NE(engine.world().find("Message(Clone)"), nullptr);
    EXPECT_EQ(engine.world().findObjectOfType<ToastMessage>()->text, "skill_ready");
}
