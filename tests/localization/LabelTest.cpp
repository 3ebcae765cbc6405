// LocalizationUIText and LocalizationUITextPro: each fills its own kind of label
// once, before its first frame.
#include "localization/LocalizationUIText.h"
#include "localization/LocalizationUITextPro.h"

#include "TestSupport.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using test::table;

// Every test starts with a manager already in the engine and the device language set to Turkish,
// so a filled label shows text from the second table. Labels are built by make(), and nothing is
// written to them until a test runs a frame.
class Labels : public test::LocalizationTest {
protected:
    Engine engine;

    void SetUp() override {
        LocalizationTest::SetUp();
        // The language has to be set before the manager is added, because the manager picks it
        // while it is being created. With "tr" the table with ID 1 answers, so "title" reads
        // "Görevler" and not "Missions".
        setLanguage("tr");
        addManager(engine, {TextResource::fromText("en.xml", table("0", "English", {{"title", "Missions"}})),
                            TextResource::fromText("tr.xml", table("1", "Türkçe", {{"title", "Görevler"}}))});
    }

    // An inactive object with the given components, activated once everything is set.
    template <typename Label, typename Localizer>
    std::pair<Label*, Localizer*> make(const std::string& key, const std::string& start = "placeholder") {
        GameObject& go = engine.world().create("Label");
        // Switched off before the components go on, so that the starting text and the key are both
        // in place by the time the object is activated.
        go.setActive(false);
        Label* label = go.addComponent<Label>();
        label->text = start;
        Localizer* loc = go.addComponent<Localizer>();
        loc->key = key;
        go.setActive(true);
        return {label, loc};
    }
};

TEST_F(Labels, PlainLabelIsFilledBeforeItsFirstFrame) {
    auto [label, loc] = make<Text, LocalizationUIText>("title");
    EXPECT_EQ(label->text, "placeholder") << "not before the first frame";
    test::frames(engine);
    EXPECT_EQ(label->text, "Görevler");
}

TEST_F(Labels, RichLabelIsFilledBeforeItsFirstFrame) {
    auto [label, loc] = make<RichText, LocalizationUITextPro>("title");
    test::frames(engine);
    EXPECT_EQ(label->text, "Görevler");
}

// A failed lookup still overwrites the placeholder: the label takes the text GetText returns for
// an unknown key.
TEST_F(Labels, MissingKeyShowsUndefined) {
    auto [label, loc] = make<Text, LocalizationUIText>("no_such_key");
    test::frames(engine);
    EXPECT_EQ(label->text, "Undefined");
}

TEST_F(Labels, LabelsAreFilledOnceAndNotRefreshed) {
    auto [label, loc] = make<Text, LocalizationUIText>("title");
    test::frames(engine);
    // Both the text and the key change after the fill. A localizer that ran again would replace
    // the text with "Undefined", since "other" is in neither table.
    label->text = "changed by the game";
    loc->key = "other";
    test::frames(engine, 3);
    EXPECT_EQ(label->text, "changed by the game");
}

TEST_F(Labels, EachLocalizerLooksOnlyForItsOwnKindOfLabel) {
    log::Capture capture;
    // The pairs are crossed on purpose: a rich label gets the plain localizer and a plain label
    // the rich one. Both objects are named "Label", so the two warnings differ by the component
    // name they start with.
    auto [rich, plainLocalizer] = make<RichText, LocalizationUIText>("title");
    auto [plain, richLocalizer] = make<Text, LocalizationUITextPro>("title");
    test::frames(engine);
    EXPECT_EQ(rich->text, "placeholder");
    EXPECT_EQ(plain->text, "placeholder");
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "LocalizationUIText on \"Label\": the object has no Text label"));
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "LocalizationUITextPro on \"Label\": the object has no RichText"));
}

TEST_F(Labels, ObjectWithBothLabelsGetsEachFilledByItsLocalizer) {
    GameObject& go = engine.world().create("Both");
    go.setActive(false);
    auto* plain = go.addComponent<Text>();
    auto* rich = go.addComponent<RichText>();
    // The two keys differ so that a mix-up would show: "title" exists and "missing" does not, so
    // each label's text tells which localizer wrote it.
    go.addComponent<LocalizationUIText>()->key = "title";
    go.addComponent<LocalizationUITextPro>()->key = "missing";
    go.setActive(true);
    test::frames(engine);
    EXPECT_EQ(plain->text, "Görevler");
    EXPECT_EQ(rich->text, "Undefined");
}

TEST_F(Labels, InactiveLabelIsFilledWhenItFirstBecomesActive) {
    auto [label, loc] = make<Text, LocalizationUIText>("title");
    // make() has already activated the object, but no frame has run since, so the fill is still
    // pending. Being inactive holds it back through two frames, and it happens in the first frame
    // after reactivation.
    label->gameObject().setActive(false);
    test::frames(engine, 2);
    EXPECT_EQ(label->text, "placeholder");
    label->gameObject().setActive(true);
    test::frames(engine);
    EXPECT_EQ(label->text, "Görevler");
}

TEST_F(Labels, TextTypesAreRegisteredWithSceneFields) {
    const TypeInfo* text = registry().find("Text");
    const TypeInfo* rich = registry().find("RichText");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(rich, nullptr);
    std::vector<std::string> names;
    for (auto& f : rich->fields) names.push_back(f.name);
    // The comparison is on a vector, so the order of the fields counts as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"text", "fontSize", "color", "alignment", "richText"}));
    EXPECT_EQ(text->fields.size(), 4u);

    GameObject& go = engine.world().create("T");
    // The component is created from its type description and comes back as a plain Component. The
    // static_cast further down is valid because that description is the one for RichText.
    Component* c = go.addComponent(*rich);
    LoadContext ctx;
    std::string err;
    ASSERT_TRUE(rich->field("alignment")->set(*c, Json("MiddleCenter"), ctx, err)) << err;
    EXPECT_EQ(rich->field("alignment")->get(*c), "MiddleCenter");
    // Alignments are given by exact name. An unknown name makes set() return false and puts the
    // offending value in err; a number such as 4 is refused too.
    EXPECT_FALSE(rich->field("alignment")->set(*c, Json("Centre"), ctx, err));
    EXPECT_NE(err.find("unknown alignment \"Centre\""), std::string::npos) << err;
    EXPECT_FALSE(rich->field("alignment")->set(*c, Json(4), ctx, err));
    ASSERT_TRUE(rich->field("text")->set(*c, Json("Çıkış"), ctx, err));
    EXPECT_EQ(static_cast<RichText*>(c)->text, "Çıkış");
    // This field was never set here, so true is the value a new RichText starts with.
    EXPECT_EQ(rich->field("richText")->get(*c), true);
}

}  // namespace
}  // namespace kz
