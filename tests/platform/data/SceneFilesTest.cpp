// Scene and template files: what they build, and that a bad file fails whole with its line.
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/data/ContentDir.h"
#include "platform/data/ContentStaging.h"
#include "platform/data/SceneFiles.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPreload.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderPreload.h"
#include "platform/render/Texture.h"
#include "platform/runner/InputScript.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

using namespace kz;
using kz::test::TempDir;

namespace {

// Has one field for each kind of value the scene files here set: numbers, text, a vector, a
// colour, a list, and references to an object and to a component. The member registered with
// state() instead of field() cannot be set from a file: naming it gives the same "has no field"
// error as a misspelt name.
struct Probe : Component {
    int count = 0;
    float speed = 1;
    std::string label;
    Vec3 offset;
    Ref<GameObject> target;
    Ref<Probe> partner;
    std::vector<int> list;
    Color tint;
    int created = 0;  // working state: never loaded

    // Being static, the count outlives scenes and worlds, so the fixture sets it back to 0 for
    // each test. It shows whether callbacks ran for objects that should have stayed dormant.
    static inline int lives = 0;  // creation callbacks run, across all probes
    void onCreate() override { ++lives; }

    static void reflect(TypeBuilder<Probe>& t) {
        t.field("count", &Probe::count)
            .field("speed", &Probe::speed)
            .field("label", &Probe::label)
            .field("offset", &Probe::offset)
            .field("target", &Probe::target)
            .field("partner", &Probe::partner)
            .field("list", &Probe::list)
            .field("tint", &Probe::tint)
            .state("created", &Probe::created);
    }
};

// Looks for an object by name when it is created.
struct Finder : Component {
    std::string lookFor;
    bool found = false;
    // The search runs at creation and its result is kept, so a test can see later what was visible
    // at that moment.
    void onCreate() override { found = world().find(lookFor) != nullptr; }
    static void reflect(TypeBuilder<Finder>& t) { t.field("lookFor", &Finder::lookFor); }
};

KZ_REGISTER_COMPONENT(Probe);
KZ_REGISTER_COMPONENT(Finder);

// Gives each test an engine that reads its scenes from a fresh temporary folder. Tests write JSON
// files with write(), then load them directly or in the background, and the two error helpers
// return the logged message so that both ways can be compared.
class SceneFiles : public ::testing::Test {
protected:
    SceneFiles() : library(dir.path()) {
        // The folders must exist before write() is used, because an ofstream does not create
        // missing directories.
        std::filesystem::create_directories(dir.path() / "scenes");
        std::filesystem::create_directories(dir.path() / "templates");
        engine.scenes().setSource(&library);
        Probe::lives = 0;
    }
    void write(const std::string& rel, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and a load that follows sees the whole text. Writing the same name again replaces the
        // old content.
        std::ofstream(dir.path() / rel) << text;
    }
    // Returns the first error logged by a load that must fail. If nothing was logged the result is
    // empty, so a caller's search for a message fragment fails as well.
    std::string loadError(const std::string& scene) {
        log::Capture logged;
        EXPECT_FALSE(engine.scenes().loadNow(scene));
        for (const auto& l : logged.lines())
            if (l.level == LogLevel::Error) return l.text;
        return {};
    }
    // The same load in the background: it must fail as the direct one does, with nothing run.
    std::string backgroundLoadError(const std::string& scene) {
        log::Capture logged;
        auto load = engine.scenes().loadSceneAsync(scene);
        // The cap of 100 frames turns a load that never ends into a failed check instead of a
        // hanging test.
        for (int i = 0; i < 100 && !load->isDone(); ++i) engine.frame(1.0 / 60);
        EXPECT_TRUE(load->isDone() && load->failed());
        // A failed load is done, yet its progress must stay short of 1, which stands for a
        // finished one.
        EXPECT_LT(load->progress(), 1.f);
        for (const auto& l : logged.lines())
            if (l.level == LogLevel::Error) return l.text;
        return {};
    }

    // The order of these members matters. The library is built from the folder's path, and the
    // engine holds a pointer to the library. Members are destroyed in reverse, so the engine goes
    // first, then the library it points to, then the folder.
    TempDir dir;
    ContentLibrary library;
    Engine engine;
};

}  // namespace

// The probe of "a" refers to "#c", its own child, and to "#b", a later root. Both stand after the
// probe in the text, so the references can be bound only once those objects exist.
TEST_F(SceneFiles, BuildsObjectsTransformsAndFieldsWithForwardReferences) {
    write("scenes/Test.json", R"({
      "scene": "Test",
      "objects": [
        {"id": "a", "name": "A", "tag": "Player", "layer": "UI", "position": [1, 2, 3],
         "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "Probe", "fields": {
            "count": 3, "speed": 2.5, "label": "Çıkış", "offset": [0, 1, 0],
            "target": "#c", "partner": "#b", "list": [4, 5]}}],
         "children": [{"id": "c", "name": "C", "position": [0, 0, 1]}]},
        {"id": "b", "name": "B", "active": false,
         "components": [{"type": "Probe", "enabled": false}]}
      ]})");
    ASSERT_TRUE(engine.scenes().loadNow("Test"));
    World& w = engine.world();
    GameObject* a = w.find("A");
    GameObject* c = w.find("A/C");
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a->tag(), "Player");
    // The file gives the layer by name while the object holds its index, so the name is looked up
    // for the comparison.
    EXPECT_EQ(a->layer(), *Layers::index("UI"));
    // Rotated 90 degrees about Y and scaled 2: the child's local +Z lands on world +X.
    Vec3 p = c->transform().position();
    // Worked through: the local offset (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and
    // added to the parent's (1, 2, 3), which gives (3, 2, 3). The tolerance allows for rounding in
    // the rotation.
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    Probe* pa = a->getComponent<Probe>();
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(pa->count, 3);
    EXPECT_FLOAT_EQ(pa->speed, 2.5f);
    EXPECT_EQ(pa->label, "Çıkış");
    EXPECT_EQ(pa->offset, Vec3(0, 1, 0));
    EXPECT_EQ(pa->target.get(), c);
    EXPECT_EQ(pa->list, (std::vector<int>{4, 5}));
    EXPECT_EQ(w.find("B"), nullptr) << "inactive objects are not found by name";
    // Since find() skips inactive objects, the reference is the way this test reaches the probe on
    // B.
    ASSERT_NE(pa->partner.get(), nullptr) << "a #id on a component field names that object's component";
    EXPECT_FALSE(pa->partner->enabled());
    EXPECT_EQ(Probe::lives, 1) << "only the active object's probe was created";
}

struct BadScene {
    const char* name;
    const char* objects;  // the "objects" list of the file
    const char* expect;   // a fragment of the message
    int line;             // the line the message must name (objects start on line 2)
};

// SceneFiles already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class SceneFileErrors : public SceneFiles, public ::testing::WithParamInterface<BadScene> {};

// Loads a good scene first, then tries the same bad file directly and in the background. After
// each try the active scene, the number of objects and the number of callbacks run must be what
// they were before.
TEST_P(SceneFileErrors, FailWholeWithFileLineAndFieldAndKeepThePreviousScene) {
    write("scenes/Good.json", R"({"scene": "Good", "objects": [{"name": "Keeper", "components": [{"type": "Probe"}]}]})");
    ASSERT_TRUE(engine.scenes().loadNow("Good"));
    // These are taken after the good scene is up, because its own probe has already run a callback
    // and raised the count.
    const size_t before = engine.world().objects().size();
    const int livesBefore = Probe::lives;

    write("scenes/Bad.json", std::string("{\"scene\": \"Bad\", \"objects\": [\n") + GetParam().objects + "\n]}");
    const std::string error = loadError("Bad");
    EXPECT_NE(error.find("Bad.json:" + std::to_string(GetParam().line) + ":"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expect), std::string::npos) << error;

    EXPECT_EQ(engine.scenes().activeSceneName(), "Good");
    EXPECT_NE(engine.world().find("Keeper"), nullptr);
    EXPECT_EQ(engine.world().objects().size(), before) << "nothing of the bad file is left";
    EXPECT_EQ(Probe::lives, livesBefore) << "no callback ran for the bad file";

    // The whole message is compared, not a fragment, so file, line and wording must agree between
    // the two ways of loading.
    EXPECT_EQ(backgroundLoadError("Bad"), error) << "a background load reports what a direct one does";
    EXPECT_EQ(engine.scenes().activeSceneName(), "Good");
    EXPECT_EQ(engine.world().objects().size(), before);
    EXPECT_EQ(Probe::lives, livesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        BadScene{"syntax", "{\"name\": \"X\",,}", "expected a quoted key", 2},
        BadScene{"unknownType", "{\"name\": \"X\", \"components\": [\n{\"type\": \"Nope\"}]}", "unknown component type \"Nope\"", 3},
        BadScene{"unknownField", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\n\"cuont\": 1}}]}",
                 "has no field \"cuont\"", 3},
        BadScene{"stateIsNotConfigurable", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"created\": 1}}]}",
                 "has no field \"created\"", 2},
        BadScene{"wrongType", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\n\n\"count\": \"three\"}}]}",
                 "Probe.count", 4},
        BadScene{"floatForInt", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"count\": 1.5}}]}",
                 "Probe.count", 2},
        BadScene{"danglingId", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"target\": \"#ghost\"}}]}",
                 "no object with id \"ghost\"", 2},
        BadScene{"missingTemplate", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"target\": \"@Ghost\"}}]}",
                 "no template \"Ghost\"", 2},
        BadScene{"templatePath", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"target\": \"@../x\"}}]}",
                 "not a template name", 2},
        BadScene{"duplicateId", "{\"id\": \"a\", \"name\": \"X\"},\n{\"id\": \"a\", \"name\": \"Y\"}", "used twice", 3},
        BadScene{"unknownKey", "{\"name\": \"X\", \"postion\": [0, 0, 0]}", "unknown key \"postion\"", 2},
        BadScene{"badVector", "{\"name\": \"X\", \"position\": [0, 0]}", "\"position\" must be", 2},
        BadScene{"unknownLayer", "{\"name\": \"X\", \"layer\": \"Lava\"}", "unknown layer", 2},
        BadScene{"badChild", "{\"name\": \"X\", \"children\": [\n{\"name\": 5}]}", "\"name\" must be a string", 3},
        BadScene{"floatPastItsRange", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"speed\": -1e39}}]}",
                 "Probe.speed: number -1e+39 is out of range", 2},
        BadScene{"vectorPastItsRange", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"offset\": [0, 1e300, 0]}}]}",
                 "Probe.offset: number 1e+300 is out of range", 2},
        // Colours are "#" and hexadecimal digits only: no signs, spaces or prefixes.
        BadScene{"colourWithSigns", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"tint\": \"#-1-1-1\"}}]}",
                 "got \"#-1-1-1\"", 2},
        BadScene{"colourWithPlus", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"tint\": \"#+1+1+1\"}}]}",
                 "Probe.tint", 2},
        BadScene{"colourWithSpaces", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"tint\": \"# 1 2 3\"}}]}",
                 "Probe.tint", 2},
        BadScene{"colourWithHexPrefix", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"tint\": \"#0x1234\"}}]}",
                 "Probe.tint", 2},
        BadScene{"colourWithLetter", "{\"name\": \"X\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"tint\": \"#12345G\"}}]}",
                 "Probe.tint", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The Finder sits in the first root and looks for a child of the second. It succeeds only if
// creation callbacks wait until the later objects have been built.
TEST_F(SceneFiles, CreationCallbacksFindObjectsLaterInTheFile) {
    write("scenes/Order.json", R"({"scene": "Order", "objects": [
        {"name": "First", "components": [{"type": "Finder", "fields": {"lookFor": "Later/Child"}}]},
        {"name": "Later", "children": [{"name": "Child"}]},
        {"name": "Hidden", "active": false}]})");
    ASSERT_TRUE(engine.scenes().loadNow("Order"));
    EXPECT_TRUE(engine.world().find("First")->getComponent<Finder>()->found);
    GameObject& copy = engine.world().instantiate(*engine.world().find("First"));
    // The flag is read straight after instantiate() returns, so the copy's search must count as
    // done by then.
    EXPECT_TRUE(copy.getComponent<Finder>()->found);
    auto* f = engine.world().find("First")->getComponent<Finder>();
    f->lookFor = "Hidden";
    // Calls the callback by hand to repeat the search under the new name. The flag was true
    // before, so reading false shows that this search ran and found nothing.
    f->onCreate();
    EXPECT_FALSE(f->found) << "inactive objects stay unfound";
}

TEST_F(SceneFiles, MissingSceneAndBadNamesAreRefused) {
    EXPECT_NE(loadError("Nowhere").find("there is no scene"), std::string::npos);
    EXPECT_FALSE(library.exists("../scenes/Good"));
    EXPECT_FALSE(library.exists("/etc/passwd"));
    // The name inside the file has to match the file's own name; here Other.json claims to be
    // "Different".
    write("scenes/Other.json", R"({"scene": "Different", "objects": []})");
    EXPECT_NE(loadError("Other").find("names the scene \"Different\""), std::string::npos);
    // Neither call changes the active scene, since each load fails, so the order in which the two
    // are made does not matter.
    for (const char* scene : {"Nowhere", "../scenes/Good", "Other"})
        EXPECT_EQ(backgroundLoadError(scene), loadError(scene)) << scene;
}

// Follows a template from its file to a copy in the world: two probes refer to it, it stays out of
// searches and callbacks, and instantiate() turns it into a live object with references of its
// own.
TEST_F(SceneFiles, TemplatesLoadOnceStayDormantAndCopyAsClones) {
    write("templates/Enemy.json", R"({"template": "Enemy", "object": {
        "id": "root", "name": "Enemy", "tag": "Enemy",
        "components": [{"type": "Probe", "fields": {"count": 9, "target": "#gun"}}],
        "children": [{"id": "gun", "name": "Gun"}]}})");
    write("scenes/Spawner.json", R"({"scene": "Spawner", "objects": [
        {"name": "S", "components": [{"type": "Probe", "fields": {"target": "@Enemy"}}]},
        {"name": "T", "components": [{"type": "Probe", "fields": {"target": "@Enemy"}}]}]})");
    ASSERT_TRUE(engine.scenes().loadNow("Spawner"));
    World& w = engine.world();
    Probe* s = w.find("S")->getComponent<Probe>();
    Probe* t = w.find("T")->getComponent<Probe>();
    ASSERT_NE(s->target.get(), nullptr);
    EXPECT_EQ(s->target.get(), t->target.get()) << "one template, loaded once";
    GameObject& tmpl = *s->target;
    EXPECT_TRUE(tmpl.isTemplate());
    EXPECT_FALSE(tmpl.activeInHierarchy());
    EXPECT_EQ(w.findWithTag("Enemy"), nullptr) << "a template is not part of the scene";
    // The two callbacks are those of S and T; a third would mean the template's own probe had been
    // created.
    EXPECT_EQ(Probe::lives, 2) << "the template's probe never ran";

    GameObject& copy = w.instantiate(tmpl, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_EQ(copy.name(), "Enemy(Clone)");
    // The same search found nothing while only the template carried the tag, so the match must be
    // the copy.
    EXPECT_EQ(w.findWithTag("Enemy"), &copy);
    Probe* cp = copy.getComponent<Probe>();
    EXPECT_EQ(cp->count, 9);
    ASSERT_NE(cp->target.get(), nullptr);
    // In the template "#gun" is the template's own child. Copying has to redirect such inner
    // references, or every copy would share the template's gun.
    EXPECT_EQ(cp->target->transform().parent(), &copy.transform()) << "the copy points at its own gun";

    // A world that let go of its templates gets them read again, not a dangling one.
    w.destroyAll();
    std::string error;
    // The objects used above belonged to the world that was just emptied, so none of them is
    // touched again and the template is fetched anew by name.
    GameObject* again = library.templateNamed("Enemy", w, error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_TRUE(again->alive());
    EXPECT_TRUE(again->isTemplate());
}

// Places one template twice, once as it is and once with a new name, position and count. The two
// entries also show that "@Panel" and "Panel" both name the template.
TEST_F(SceneFiles, TemplatesPlacedInASceneAreCopiesWithTheirOwnValues) {
    write("templates/Panel.json", R"({"template": "Panel", "object": {
        "id": "root", "name": "Panel", "position": [0, 330, 0],
        "components": [{"type": "Probe", "fields": {"count": 1, "label": "template", "target": "#ok"}}],
        "children": [{"id": "ok", "name": "OkButton"}]}})");
    write("scenes/Placed.json", R"({"scene": "Placed", "objects": [
        {"id": "a", "template": "@Panel"},
        {"id": "b", "template": "Panel", "name": "Second", "position": [5, 0, 0],
         "components": [{"type": "Probe", "fields": {"count": 2}}]},
        {"name": "User", "components": [{"type": "Probe", "fields": {"target": "#b/OkButton"}}]}]})");
    ASSERT_TRUE(engine.scenes().loadNow("Placed"));
    World& w = engine.world();
    // The first entry gives no name, so its object is found under the template's.
    GameObject* a = w.find("Panel");
    GameObject* b = w.find("Second");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform().localPosition(), Vec3(0, 330, 0)) << "the template's own placement";
    EXPECT_EQ(b->transform().localPosition(), Vec3(5, 0, 0));
    ASSERT_EQ(b->getComponents<Probe>().size(), 1u) << "the entry set the template's probe, it did not add one";
    EXPECT_EQ(b->getComponent<Probe>()->count, 2);
    EXPECT_EQ(b->getComponent<Probe>()->label, "template");
    EXPECT_EQ(a->getComponent<Probe>()->target.get(), w.find("Panel/OkButton")) << "references inside the copy";
    // "#b/OkButton" starts from the placed object with the id "b" and goes on by child name, so it
    // reaches the button of the second copy and not that of the first.
    EXPECT_EQ(w.find("User")->getComponent<Probe>()->target.get(), w.find("Second/OkButton"));
    // One callback each for the probes of a, b and User. The template's own probe adds none, and
    // b's entry changed a probe that was already there.
    EXPECT_EQ(Probe::lives, 3);
    // The reference stands before the entry it points to, so the missing child can be noticed only
    // when x has been placed.
    write("scenes/BadPlace.json", R"({"scene": "BadPlace", "objects": [
        {"name": "User", "components": [{"type": "Probe", "fields": {"target": "#x/Nope"}}]},
        {"id": "x", "template": "Panel"}]})");
    EXPECT_NE(loadError("BadPlace").find("\"x\" has no child \"Nope\""), std::string::npos);
}

// Component entries of a placed template are matched by type and order: the first Probe entry goes
// to the template's probe, and the second, having no counterpart, adds one. Overrides reach parts
// below the root by path and can set values, give an id, switch a part off or add children.
TEST_F(SceneFiles, APlacedTemplateTakesValuesForItsPartsAndMoreComponentsOfAType) {
    write("templates/Window.json", R"({"template": "Window", "object": {
        "name": "Window", "components": [{"type": "Probe", "fields": {"label": "watcher"}}],
        "children": [
          {"name": "Title", "components": [{"type": "Probe", "fields": {"label": "title", "count": 1}}]},
          {"name": "Stars", "children": [{"name": "Star1"}, {"name": "Star2", "position": [1, 0, 0],
            "components": [{"type": "Probe", "fields": {"label": "empty", "count": 5}}]}]}]}})");
    write("scenes/Custom.json", R"({"scene": "Custom", "objects": [
        {"name": "Earth"},
        {"id": "w", "template": "Window",
         "components": [{"type": "Probe"}, {"type": "Probe", "fields": {"label": "second watcher"}}],
         "overrides": {
           "Stars/Star2": {"id": "star2", "position": [2, 0, 0],
                           "components": [{"type": "Probe", "fields": {"label": "full"}}]},
           "Title": {"active": false, "children": [{"name": "Subtitle"}]}},
         "children": [{"name": "Score"}]},
        {"name": "User", "components": [{"type": "Probe", "fields": {"target": "#star2"}}]},
        {"id": "plain", "template": "Window", "name": "Plain"}]})");
    ASSERT_TRUE(engine.scenes().loadNow("Custom"));
    World& w = engine.world();
    // Paths are looked up with findByPath() because it also returns inactive objects, such as the
    // Title switched off below, which find() leaves out.
    GameObject* window = findByPath(w, "Window");
    ASSERT_NE(window, nullptr);
    const auto watchers = window->getComponents<Probe>();
    ASSERT_EQ(watchers.size(), 2u) << "the first entry set the template's probe, the second added one";
    // The first entry has no fields, so the template's label is unchanged.
    EXPECT_EQ(watchers[0]->label, "watcher");
    EXPECT_EQ(watchers[1]->label, "second watcher");

    GameObject* star2 = findByPath(w, "Window/Stars/Star2");
    ASSERT_NE(star2, nullptr);
    ASSERT_EQ(star2->getComponents<Probe>().size(), 1u);
    EXPECT_EQ(star2->getComponent<Probe>()->label, "full");
    // The override names just the label, which becomes "full"; the count of 5 comes from the
    // template.
    EXPECT_EQ(star2->getComponent<Probe>()->count, 5) << "values the override leaves alone stay the template's";
    EXPECT_EQ(star2->transform().localPosition(), Vec3(2, 0, 0));
    EXPECT_EQ(findByPath(w, "User")->getComponent<Probe>()->target.get(), star2) << "an id given by an override";
    GameObject* title = findByPath(w, "Window/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->activeSelf());
    EXPECT_NE(findByPath(w, "Window/Title/Subtitle"), nullptr);
    EXPECT_NE(findByPath(w, "Window/Score"), nullptr);

    // The template itself and its other copies keep their own values.
    std::string error;
    // Reads the template back through the library to see that the overrides went into the placed
    // copy and were not written to the shared original.
    GameObject* t = library.templateNamed("Window", w, error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->transform().find("Stars/Star2")->gameObject().getComponent<Probe>()->label, "empty");
    GameObject* plain = findByPath(w, "Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getComponents<Probe>().size(), 1u);
    EXPECT_EQ(plain->transform().find("Stars/Star2")->gameObject().getComponent<Probe>()->label, "empty");
    EXPECT_TRUE(plain->transform().find("Title")->gameObject().activeSelf());

    // Each entry breaks one rule of overrides: an unknown path, a key that is not allowed there, a
    // list in place of a map, and overrides on an object that is not a placed template.
    struct Bad {
        const char* entry;
        const char* message;
    } bad[] = {
        {R"({"template": "Window", "overrides": {"Stars/Star9": {}}})", "the template \"Window\" has no part \"Stars/Star9\""},
        {R"({"template": "Window", "overrides": {"Title": {"name": "Other"}}})", "unknown key \"name\""},
        {R"({"template": "Window", "overrides": ["Title"]})", "\"overrides\" must map paths"},
        {R"({"name": "Loose", "overrides": {"Title": {}}})", "only a placed template has \"overrides\""},
    };
    for (const Bad& b : bad) {
        write("scenes/BadOverride.json", std::string(R"({"scene": "BadOverride", "objects": [)") + b.entry + "]}");
        const std::string err = loadError("BadOverride");
        EXPECT_NE(err.find(b.message), std::string::npos) << b.entry << ": " << err;
        EXPECT_NE(err.find("BadOverride.json:1"), std::string::npos) << err;
    }
}

// Resolving "@Loop" inside Loop asks for a template that is still being read. The load has to end
// with an error instead of going round for ever.
TEST_F(SceneFiles, TemplateThatContainsItselfIsRefused) {
    write("templates/Loop.json", R"({"template": "Loop", "object": {"name": "L",
        "components": [{"type": "Probe", "fields": {"target": "@Loop"}}]}})");
    write("scenes/UsesLoop.json", R"({"scene": "UsesLoop", "objects": [
        {"name": "S", "components": [{"type": "Probe", "fields": {"target": "@Loop"}}]}]})");
    EXPECT_NE(loadError("UsesLoop").find("refers to itself"), std::string::npos);
}

TEST(ContentPaths, StayInsideTheContentFolder) {
    std::string error;
    EXPECT_TRUE(contentPath("sounds/laser.wav", error));
    // Covers an empty path, an absolute one, and two that climb out. The last begins inside
    // "sounds" but goes up two levels, which ends one above the content folder.
    for (const char* bad : {"", "/etc/passwd", "../secret", "sounds/../../x"}) {
        // Cleared on each pass, so a message left by the previous path cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(contentPath(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// ---------------------------------------------------------------- background loads

namespace {

// Holds one reference of each asset kind, plus an object that can be a template, so that one scene
// makes a background load deal with all of them.
struct AssetProbe : Component {
    TextureRef picture;
    MeshRef model;
    AudioClipRef sound;
    Ref<GameObject> spawn;
    static void reflect(TypeBuilder<AssetProbe>& t) {
        t.field("picture", &AssetProbe::picture)
            .field("model", &AssetProbe::model)
            .field("sound", &AssetProbe::sound)
            .field("spawn", &AssetProbe::spawn);
    }
};

// Adds a scene large enough to be loaded over several frames and a small one to stay active
// meanwhile. The base constructor has already made the folders, so files can be written straight
// away.
class BackgroundLoad : public SceneFiles {
protected:
    static constexpr int kRoots = 60;  // enough work for several frames of a background load
    BackgroundLoad() {
        registry().add<AssetProbe>("AssetProbe");
        registerRenderPreloads();
        registerAudioPreloads();
        // Assets come from the game's content folder; scenes and templates from the test's.
        write("templates/Ship.json", R"({"template": "Ship", "object": {"name": "Ship",
            "components": [{"type": "AssetProbe", "fields": {"model": "meshes/enemy2.obj", "sound": "sounds/hit.wav"}}],
            "children": [{"name": "Gun", "components": [{"type": "Probe", "fields": {"count": 4}}]}]}})");
        write("templates/Shot.json", R"({"template": "Shot", "object": {"name": "Shot",
            "components": [{"type": "AssetProbe", "fields": {"picture": "textures/fx_spark.png"}}]}})");
        // Each root points to "#ship", which comes after them all, so these references have to
        // wait for the ship. The comma after the last root is valid because the ship's entry
        // follows.
        std::string objects;
        for (int i = 0; i < kRoots; ++i)
            objects += "{\"name\": \"R" + std::to_string(i) + "\", \"components\": [{\"type\": \"Probe\", \"fields\": "
                       "{\"count\": " + std::to_string(i) + ", \"target\": \"#ship\"}}]},\n";
        // The scene itself names two assets, and its templates bring in the rest: Ship a mesh and
        // a sound, Shot a texture. A reader that looked only at the scene file would miss those
        // three.
        write("scenes/Big.json", "{\"scene\": \"Big\", \"objects\": [" + objects + R"(
            {"id": "ship", "template": "Ship", "position": [1, 2, 3]},
            {"name": "Sky", "components": [{"type": "AssetProbe", "fields": {
                "picture": "textures/moon.png", "model": "meshes/enemy1.obj", "spawn": "@Shot"}}]}]})");
        write("scenes/Good.json", R"({"scene": "Good", "objects": [{"name": "Keeper", "components": [{"type": "Probe"}]}]})");
    }

    // What a loaded scene holds, to compare two loads.
    std::vector<std::string> describe() {
        std::vector<std::string> out;
        for (GameObject* g : engine.world().objects()) {
            std::string line = g->path();
            if (auto* p = g->getComponent<Probe>()) line += fmt::format(" count={} target={}", p->count, p->target ? p->target->path() : "-");
            if (auto* a = g->getComponent<AssetProbe>())
                line += fmt::format(" picture={} model={} sound={} spawn={}", a->picture ? a->picture->assetPath() : "-",
                                    a->model ? a->model->name : "-", a->sound ? a->sound->assetPath() : "-",
                                    a->spawn ? a->spawn->name() : "-");
            out.push_back(line);
        }
        return out;
    }
};

}  // namespace

// Drives the staging by hand, without the engine's frames, so that the state between two steps can
// be checked. The order is the point: files are read, then assets decoded, and objects built last.
TEST_F(BackgroundLoad, ReadsAndDecodesEverythingTheSceneNamesBeforeBuildingAnything) {
    ContentStaging staging(library, "Big", engine.world());
    StagingBudget one;
    one.units = 1;
    EXPECT_EQ(staging.step(one), SceneStaging::Status::Working);  // read ahead: the files and what they name
    // Set again so that the second step starts with one unit, whatever the first left in the
    // budget.
    one.units = 1;
    EXPECT_EQ(staging.step(one), SceneStaging::Status::Working);  // decoded: into the caches
    // The templates are Ship and Shot. The five assets are two textures, two meshes and one sound,
    // and the equal decoded count means none is left for the building phase.
    EXPECT_EQ(staging.counts().templates, 2);
    EXPECT_EQ(staging.counts().assets, 5);
    EXPECT_EQ(staging.counts().decoded, 5);
    EXPECT_TRUE(isTextureAssetCached("textures/moon.png") && isTextureAssetCached("textures/fx_spark.png"));
    EXPECT_TRUE(isMeshAssetCached("meshes/enemy1.obj") && isMeshAssetCached("meshes/enemy2.obj"));
    EXPECT_TRUE(isAudioClipAssetCached("sounds/hit.wav"));
    EXPECT_TRUE(library.loadedTemplateNames(engine.world()).empty()) << "no object is built yet";
    EXPECT_GT(staging.progress(), 0.5f);
    StagingBudget all;
    // Enough units to finish the remaining work in one step.
    all.units = 1000;
    EXPECT_EQ(staging.step(all), SceneStaging::Status::Ready);
    EXPECT_FLOAT_EQ(staging.progress(), 1.f);
    EXPECT_EQ(staging.result().name, "Big");
    // The templates are not among these objects; just the ship placed from one of them is.
    EXPECT_EQ(staging.result().objects.size(), kRoots + 3u);  // the roots, the ship with its gun, the sky
    EXPECT_EQ(Probe::lives, 0) << "a staged scene is not alive";
}

// The direct load serves as the reference: each background run must end with the same objects,
// values and number of callbacks, while Good stays active until the switch is allowed.
TEST_F(BackgroundLoad, BuildsWhatADirectLoadBuildsInVisibleStepsAndHoldsUntilAllowed) {
    ASSERT_TRUE(engine.scenes().loadNow("Big"));
    const std::vector<std::string> direct = describe();
    // This is 61: one callback for each of the 60 roots and one for the gun on the placed ship.
    // AssetProbe does not count.
    const int livesDirect = Probe::lives;
    ASSERT_TRUE(engine.scenes().loadNow("Good"));
    engine.frame(1.0 / 60);

    // Twice: without a frame budget a background load takes the same frames every time.
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Reset after Good was loaded, since its probe also counts; otherwise the comparison with
        // the direct load would be off by one.
        Probe::lives = 0;
        auto load = engine.scenes().loadSceneAsync("Big");
        // Has to be set before the first frame runs. With activation held back, the progress stops
        // at 0.9, which is what ends the loop below.
        load->allowSceneActivation = false;
        std::vector<float> seen;
        for (int f = 0; f < 200 && load->progress() < 0.9f; ++f) {
            engine.frame(1.0 / 60);
            seen.push_back(load->progress());
            EXPECT_EQ(engine.scenes().activeSceneName(), "Good");
        }
        ASSERT_FLOAT_EQ(load->progress(), 0.9f);
        // Sorted values mean the progress never moved backwards, and the set below counts how many
        // different values were seen.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GE(std::set<float>(seen.begin(), seen.end()).size(), 5u) << "the bar moves in steps a player can see";
        EXPECT_EQ(Probe::lives, 0) << "nothing runs before activation";
        // A few more frames show that the finished load is really held and not merely slow.
        for (int f = 0; f < 5; ++f) engine.frame(1.0 / 60);
        EXPECT_FALSE(load->isDone());
        EXPECT_NE(engine.world().find("Keeper"), nullptr);

        load->allowSceneActivation = true;
        // One frame after permission is given must be enough to switch scenes.
        engine.frame(1.0 / 60);
        ASSERT_TRUE(load->isDone());
        EXPECT_FALSE(load->failed());
        EXPECT_FLOAT_EQ(load->progress(), 1.f);
        EXPECT_EQ(describe(), direct);
        EXPECT_EQ(Probe::lives, livesDirect);
        runs.push_back(seen);
        // Puts the same small scene back, so the second run starts from where the first did.
        ASSERT_TRUE(engine.scenes().loadNow("Good"));
    }
    // Compares the progress frame by frame, so the two runs must agree in the number of frames as
    // well as in the values.
    EXPECT_EQ(runs[0], runs[1]);
}

// A time budget makes the number of frames depend on the machine, so this test checks the outcome
// and not the steps.
TEST_F(BackgroundLoad, WithAFrameBudgetItFinishesAndALoadDroppedMidWayLeavesNothingBehind) {
    ASSERT_TRUE(engine.scenes().loadNow("Good"));
    engine.scenes().setBackgroundBudget(std::chrono::milliseconds(2));
    auto load = engine.scenes().loadSceneAsync("Big");
    // The cap is far higher than in the other tests; with the sleep in each pass it allows at
    // least one second before giving up.
    for (int f = 0; f < 2000 && !load->isDone(); ++f) {
        engine.frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(engine.scenes().activeSceneName(), "Big");
    EXPECT_NE(engine.world().find("Ship/Gun"), nullptr);

    // An engine that goes away during a load stops its workers and frees what they made.
    {
        // Both engines share one library. The load handle is declared after the engine and so is
        // released first; the engine itself is destroyed at the closing brace, after a single
        // frame of loading.
        Engine other;
        other.scenes().setSource(&library);
        auto dropped = other.scenes().loadSceneAsync("Big");
        other.frame(1.0 / 60);
    }
    // There is no value to compare here: the test passes if the block above is left without a hang
    // or a crash.
    SUCCEED();
}
