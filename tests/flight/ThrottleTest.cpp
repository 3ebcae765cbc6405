// The throttle: its buttons move the slider 2 a frame while held, and the first-run hint runs
// until the throttle is first used ("hasLearned").
#include "FlightFixture.h"
#include "flight/ThrDown.h"
#include "flight/ThrTrainer.h"
#include "flight/ThrUp.h"

using namespace kz;

namespace {

class ThrottleTest : public test::FlightWorld {
protected:
    ThrottleTest() {
        GameObject& canvas = make("GemiCanvas");
        add<Canvas>(canvas);
        canvasObject = &canvas;
        GameObject& s = element("ThrSlider", canvas, {60, 500});
        slider = &add<Slider>(s);
        slider->minValue = 0;
        slider->maxValue = 100;
        add<Thr>(s).slider = Ref<Slider>(slider);
        upButton = &element("ThrUpButton", canvas);
        up = &add<ThrUp>(*upButton);
        downButton = &element("ThrDownButton", canvas);
        down = &add<ThrDown>(*downButton);
    }

    GameObject* canvasObject = nullptr;
    Slider* slider = nullptr;
    GameObject* upButton = nullptr;
    GameObject* downButton = nullptr;
    ThrUp* up = nullptr;
    ThrDown* down = nullptr;
};

}  // namespace

TEST_F(ThrottleTest, HeldButtonsMoveTheSliderTwoAFrame) {
    struct Hold {
        float from;
        bool up, down;
        int frames;
        float to;
    };
    const Hold holds[] = {
        {0, true, false, 25, 50},     // 25 frames up: 50, a cruise speed of 25
        {60, false, true, 25, 10},
        {100, true, false, 5, 100},   // the slider keeps its range
        {3, false, true, 5, 0},
        {100, true, true, 10, 100},   // both held cancel out, even at the top
        {40, true, true, 10, 40},
    };
    for (const Hold& h : holds) {
        slider->setValue(h.from);
        if (h.up) up->down();
        if (h.down) down->down();
        frames(h.frames);
        up->up();
        down->up();
        EXPECT_FLOAT_EQ(slider->value(), h.to) << "from " << h.from << (h.up ? " up" : "") << (h.down ? " down" : "");
        frames(2);
        EXPECT_FLOAT_EQ(slider->value(), h.to) << "released: the slider stays";
    }
    EXPECT_FLOAT_EQ(PlayerFlightControl::speed, 0) << "the slider alone does not set the speed";
}

TEST_F(ThrottleTest, AButtonHiddenWhileHeldLetsGo) {
    up->down();
    frames(1);
    ASSERT_TRUE(Thr::UpPressHold);
    upButton->setActive(false);  // the HUD hidden behind a pause window
    EXPECT_FALSE(Thr::UpPressHold);
    const float value = slider->value();
    frames(5);
    EXPECT_FLOAT_EQ(slider->value(), value);
    // The other button, removed with its scene while held, lets go too.
    down->down();
    world().destroyNow(*downButton);
    EXPECT_FALSE(Thr::DownPressHold);
}

TEST_F(ThrottleTest, ThePointerEventsOfTheButtonsHoldAndRelease) {
    // As the scene binds them: an EventTrigger's pointer-down and pointer-up.
    auto& trigger = add<EventTrigger>(*upButton);
    trigger.pointerDown.calls.push_back({Ref<GameObject>(upButton), "ThrUp", "down", nullptr});
    trigger.pointerUp.calls.push_back({Ref<GameObject>(upButton), "ThrUp", "up", nullptr});
    canvasObject->getComponent<Canvas>()->referenceResolution = {1280, 720};
    upButton->transform().setLocalPosition({300, 0, 0});  // centre at (940, 360) px
    add<Image>(*upButton);
    frames(1);
    next([] {
        Input::setMousePosition({940, 360});
        Input::setMouseButton(0, true);
    });
    frames(10);
    next([] { Input::setMouseButton(0, false); });
    frames(3);
    EXPECT_FLOAT_EQ(slider->value(), 20) << "held for 10 frames";
    EXPECT_FALSE(Thr::UpPressHold);
}

namespace {

class TrainerTest : public ThrottleTest {
protected:
    // The hint: the trainer on its own object, the hand picture under it and the glide's ends.
    ThrTrainer& makeHint() {
        hint = &element("ThrottleHint", *canvasObject);
        start = &element("HintStart", *canvasObject);
        start->transform().setLocalPosition({500, -200, 0});
        end = &element("HintEnd", *canvasObject);
        end->transform().setLocalPosition({500, 200, 0});
        hand = &element("Hand", *hint);
        hand->setActive(false);
        auto& t = add<ThrTrainer>(*hint);
        t.pos1 = Ref<GameObject>(start);
        t.pos2 = Ref<GameObject>(end);
        t.sprite = Ref<GameObject>(hand);
        t.slider = Ref<Slider>(slider);
        t.speed = 2;
        t.startTime = 1;
        return t;
    }

    GameObject* hint = nullptr;
    GameObject* start = nullptr;
    GameObject* end = nullptr;
    GameObject* hand = nullptr;
};

}  // namespace

TEST_F(TrainerTest, AFirstRunShowsTheHintUntilTheThrottleIsUsed) {
    makeHint();
    Ref<GameObject> hintRef(hint);
    frames(30);
    EXPECT_FALSE(hand->activeSelf()) << "not before startTime";
    frames(40);
    ASSERT_TRUE(hand->activeSelf());
    const float y = hand->transform().position().y;
    EXPECT_GT(y, -200) << "gliding from the start";
    EXPECT_LT(y, 200) << "toward the end";
    frames(240);
    EXPECT_TRUE(hintRef) << "still there while the throttle is untouched";
    EXPECT_EQ(game.store.getInt("hasLearned", -1), -1);
    up->down();
    frames(1);
    up->up();
    frames(1);
    EXPECT_FALSE(hintRef) << "removed once the slider is above 0";
    EXPECT_EQ(game.store.getInt("hasLearned", 0), 1);
}

TEST_F(TrainerTest, ALearnedThrottleNeverShowsTheHintButStillRemovesIt) {
    game.store.setInt("hasLearned", 1);
    makeHint();
    Ref<GameObject> hintRef(hint);
    frames(300);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_TRUE(hintRef);
    slider->setValue(5);  // dragged rather than pushed by a button
    frames(1);
    EXPECT_FALSE(hintRef);
    EXPECT_EQ(game.store.getInt("hasLearned", 0), 1);
}
