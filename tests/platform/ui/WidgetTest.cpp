// The widgets' own rules: slider range and events, toggle groups, the selection search,
// drop-down values and bound calls.
#include "UiFixture.h"
#include "platform/core/Json.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

using namespace kz;

namespace {
// Receives bound calls.
struct Receiver : Component {
    // Entries are in call order and carry the argument as text, so one comparison checks the
    // operation, its value and the sequence.
    std::vector<std::string> heard;
    void Hit() { heard.push_back("Hit"); }
    void Volume(float v) { heard.push_back("Volume " + std::to_string(v)); }
    void Level(int v) { heard.push_back("Level " + std::to_string(v)); }
    void Say(std::string s) { heard.push_back("Say " + s); }
    void Open(GameObject* go) { heard.push_back("Open " + (go ? go->name() : std::string("none"))); }
    // Bindings find a method by the name given here. The operations take nothing, a float, an int,
    // a string or an object.
    static void reflect(TypeBuilder<Receiver>& t) {
        t.op("Hit", &Receiver::Hit)
            .op("Volume", &Receiver::Volume)
            .op("Level", &Receiver::Level)
            .op("Say", &Receiver::Say)
            .op("Open", &Receiver::Open);
    }
};
KZ_REGISTER_COMPONENT(Receiver);

}  // namespace

class Widgets : public test::UiWorld {};

TEST_F(Widgets, SliderKeepsItsValueInRangeAndReportsOnlyChanges) {
    auto* slider = element("Slider", {0, 0}, {400, 40}).addComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    std::vector<float> heard;
    slider->onValueChanged.addListener([&](float v) { heard.push_back(v); });
    struct Step {
        float set;
        float expect;
    } steps[] = {{5, 5}, {12, 10}, {-3, 0}, {0, 0}, {NAN, 0}, {7.25f, 7.25f}};
    // 12 is cut to 10 and -3 to 0. Setting 0 again and NaN both leave the value at 0, so six steps
    // give four events.
    for (const auto& s : steps) {
        slider->setValue(s.set);
        EXPECT_FLOAT_EQ(slider->value(), s.expect) << s.set;
    }
    EXPECT_EQ(heard, (std::vector<float>{5, 10, 0, 7.25f}));
    slider->wholeNumbers = true;
    // 3.6 rounds to 4, which is 4 / 10 = 0.4 of the range. This is the fifth event; the silent set
    // to 9 adds none.
    slider->setValue(3.6f);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
    slider->setValueWithoutNotify(9);
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(Widgets, SliderValueFromSceneDataIsClampedBeforeAnyoneReadsIt) {
    auto* slider = element("Slider", {0, 0}, {400, 40}).addComponent<Slider>();
    std::string error;
    LoadContext ctx;
    ASSERT_TRUE(slider->type().field("value")->set(*slider, Json(5.0), ctx, error)) << error;
    // The range was not set, so its upper end is 1 and the loaded 5 already reads as 1 before a
    // frame has run.
    EXPECT_FLOAT_EQ(slider->value(), 1.f);
    frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 1.f);
}

TEST_F(Widgets, SliderFollowsThePointerAndMovesItsFill) {
    GameObject& go = element("Slider", {0, 0}, {1000, 40});  // x from 460 to 1460
    auto* slider = go.addComponent<Slider>();
    slider->maxValue = 100;
    // The fill has no size of its own, so its anchors alone decide how much of the slider it
    // covers.
    auto* fill = element("Fill", {0, 0}, {0, 0}, &go).getComponent<RectTransform>();
    slider->fillRect = Ref<RectTransform>(fill);
    go.addComponent<Image>();
    frames(1);
    press({560, 540});
    // The value is the pointer's share of the width: (560 - 460) / 1000 * 100 = 10, and 1210 gives
    // 75 in the same way.
    EXPECT_NEAR(slider->value(), 10, 1e-3);
    moveTo({1210, 545});
    EXPECT_NEAR(slider->value(), 75, 1e-3);
    // The drag goes on outside the slider and the value stops at the maximum.
    moveTo({2000, 545});  // beyond the end
    EXPECT_NEAR(slider->value(), 100, 1e-3);
    release();
    EXPECT_EQ(fill->anchorMax, Vec2(1, 1));
    moveTo({600, 540});
    EXPECT_NEAR(slider->value(), 100, 1e-3) << "moving without a press does nothing";
}

TEST_F(Widgets, TogglesOfAGroupAreExclusive) {
    auto* group = canvasObject->addComponent<ToggleGroup>();
    Toggle* t[3];
    for (int i = 0; i < 3; ++i) {
        GameObject& go = element("T" + std::to_string(i), {float(i) * 200, 0}, {100, 100});
        go.addComponent<Image>();
        t[i] = go.addComponent<Toggle>();
        // The starting state is set silently and before the toggle joins the group, so neither
        // listeners nor the group react to it.
        t[i]->setIsOnWithoutNotify(i == 0);
        t[i]->group = Ref<ToggleGroup>(group);
    }
    frames(1);
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the listener runs after the loop has moved on;
        // the list is shared by reference.
        t[i]->onValueChanged.addListener([&, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
        t[i]->onTurnedOn.addListener([&, i] { heard.push_back(std::to_string(i) + " chosen"); });
    }
    t[2]->setIsOn(true);
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_TRUE(t[2]->isOn());
    // The old choice goes off before the new one reports, and being turned off never counts as
    // chosen.
    EXPECT_EQ(heard, (std::vector<std::string>{"0-", "2+", "2 chosen"})) << "only the new choice is chosen";
    // The third toggle sits 400 right of the centre, at x 1360.
    tap({960 + 400, 540});  // clicking the one that is on keeps it on
    EXPECT_TRUE(t[2]->isOn());
    // From here a click may turn the last one off, which leaves the group with nothing on.
    group->allowSwitchOff = true;
    tap({960 + 400, 540});
    EXPECT_FALSE(group->anyOn());
}

TEST_F(Widgets, SelectionSearchSkipsInactiveAndLockedButLooksUnderInactiveObjects) {
    GameObject& panel = element("Panel", {0, 0}, {800, 600});
    GameObject& hidden = element("Hidden", {0, 0}, {100, 100}, &panel);
    hidden.addComponent<Button>();
    hidden.setActive(false);
    GameObject& locked = element("Locked", {0, 0}, {100, 100}, &panel);
    locked.addComponent<Button>()->interactable = false;
    GameObject& group = element("Group", {0, 0}, {100, 100}, &panel);
    // The button inside is interactable itself; the group above it is what rules it out.
    group.addComponent<CanvasGroup>()->interactable = false;
    element("InGroup", {0, 0}, {100, 100}, &group).addComponent<Button>();
    GameObject& ok = element("Ok", {0, 0}, {100, 100}, &panel);
    ok.addComponent<Button>();
    // Three buttons come before Ok in the panel, and each is passed over for a different reason:
    // inactive, locked, or in a locked group.
    EXPECT_EQ(&findFirstSelectable(panel)->gameObject(), &ok);
    ok.setActive(false);
    EXPECT_EQ(findFirstSelectable(panel), nullptr);
    // An inactive panel is searched too; its buttons are inactive, so none qualifies.
    ok.setActive(true);
    panel.setActive(false);
    EXPECT_EQ(findFirstSelectable(panel), nullptr);
}

TEST_F(Widgets, BoundCallsReachNamedOperationsWithTheirArguments) {
    GameObject& target = engine.world().create("Target");
    auto* r = target.addComponent<Receiver>();
    GameObject& go = element("Widget", {0, 0}, {100, 100});
    auto* button = go.addComponent<Button>();
    auto* slider = go.addComponent<Slider>();
    struct Binding {
        const char* json;
    };
    // Sets the field through reflection, the way scene data reaches it. The resolver knows a
    // single reference and gives null for others.
    auto bind = [&](Component& c, const char* field, const std::string& json) {
        LoadContext ctx;
        ctx.resolveObject = [&](std::string_view ref, std::string&) -> GameObject* { return ref == "#target" ? &target : nullptr; };
        std::string error;
        EXPECT_TRUE(c.type().field(field)->set(c, Json::parse(json), ctx, error)) << error;
    };
    // The first entry names the component. The second leaves it out, and the operation is found on
    // the target by its name.
    bind(*button, "onClick",
         R"([{"target": "#target", "component": "Receiver", "operation": "Hit"},
             {"target": "#target", "operation": "Say", "arg": "merhaba"}])");
    // Without an argument in the binding, the event's own value is passed on, here 0.5.
    bind(*slider, "onValueChanged", R"([{"target": "#target", "operation": "Volume"}])");
    int codeListener = 0;
    // Listeners added in code live beside the bound ones, and a single press runs both kinds.
    button->onClick.addListener([&] { ++codeListener; });
    frames(1);
    button->press();
    slider->setValue(0.5f);
    EXPECT_EQ(r->heard, (std::vector<std::string>{"Hit", "Say merhaba", "Volume " + std::to_string(0.5f)}));
    EXPECT_EQ(codeListener, 1);

    // An object passed as the argument, and an object's own SetActive.
    GameObject& page = engine.world().create("Page");
    // Setting the field again replaces the earlier bindings: the next press gives Open alone, with
    // no Hit or Say.
    auto bindPage = [&](const std::string& json) {
        LoadContext ctx;
        ctx.resolveObject = [&](std::string_view ref, std::string&) -> GameObject* {
            return ref == "#target" ? &target : ref == "#page" ? &page : nullptr;
        };
        std::string error;
        EXPECT_TRUE(button->type().field("onClick")->set(*button, Json::parse(json), ctx, error)) << error;
    };
    // The object reference is resolved at load, and the operation gets the page itself. GameObject
    // is no component here but stands for the target's own SetActive.
    bindPage(R"([{"target": "#target", "operation": "Open", "argObject": "#page"},
                 {"target": "#page", "component": "GameObject", "operation": "SetActive", "arg": false}])");
    r->heard.clear();
    button->press();
    EXPECT_EQ(r->heard, (std::vector<std::string>{"Open Page"}));
    EXPECT_FALSE(page.activeSelf());
    bindPage(R"([{"target": "#page", "component": "GameObject", "operation": "SetActive", "arg": true}])");
    // The page is inactive by now, which does not stop a binding from reaching it and turning it
    // back on.
    button->press();
    EXPECT_TRUE(page.activeSelf());

    // Bad bindings fail at load with a message.
    struct Bad {
        const char* json;
        const char* expect;
    } bad[] = {{R"([{"operation": ""}])", "needs an \"operation\""},
               {R"([{"component": "Nope", "operation": "Hit"}])", "unknown component type"},
               {R"([{"component": "Receiver", "operation": "Miss"}])", "no operation \"Miss\""},
               {R"([{"operation": "Hit", "when": 1}])", "unknown key"},
               {R"([{"component": "GameObject", "operation": "Destroy", "arg": true}])", "own operation is \"SetActive\""},
               {R"([{"component": "GameObject", "operation": "SetActive"}])", "takes a bool"},
               {R"([{"operation": "Open", "arg": 1, "argObject": "#page"}])", "\"arg\" or \"argObject\""}};
    // Each entry breaks one rule and must be refused while loading, not at the first press. No
    // resolver is set, so the message has to come from checking the entry itself.
    for (const auto& b : bad) {
        LoadContext ctx;
        std::string error;
        EXPECT_FALSE(button->type().field("onClick")->set(*button, Json::parse(b.json), ctx, error));
        // Looks for a part of the message, so its wording around that part may change.
        EXPECT_NE(error.find(b.expect), std::string::npos) << error;
    }
}

TEST_F(Widgets, DropdownChoosesFromItsListAndClampsItsIndex) {
    GameObject& go = element("Dropdown", {0, 300}, {400, 60});  // y 810..870
    go.addComponent<Image>();
    auto* d = go.addComponent<Dropdown>();
    d->options = {"Low", "Medium", "High"};
    std::vector<int> heard;
    d->onValueChanged.addListener([&](int v) { heard.push_back(v); });
    frames(1);
    tap({960, 840});
    EXPECT_TRUE(d->expanded());
    // Rows are as high as the box and hang below it, so their centres are 780, 720 and 660; 720 is
    // index 1, Medium.
    tap({960, 840 - 60 * 2});  // the second row below
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(d->value(), 1);
    tap({960, 840});
    // Closing without a choice leaves the value alone and sends no event.
    tap({100, 100});  // elsewhere: closes, no change
    EXPECT_FALSE(d->expanded());
    d->setValue(9);
    // An index past the end becomes the last one, and the event carries the clamped 2 instead of
    // 9.
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}
