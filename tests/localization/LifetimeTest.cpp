// The manager's lifetime across scene loads: the first
// manager lives on; a newcomer of a later scene becomes the instance with its own tables while
// its scene object is removed, and the instance must never point at freed data.
#include "localization/LocalizationUIText.h"

#include "TestSupport.h"

#include "platform/data/SceneFiles.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using test::table;

// Scenes are built in code and differ in the text their table gives for "title", so the label's
// text tells which manager's tables are answering. Tests load a scene, run frames, then compare
// the label, the managers still in the world and the static instance.
class Lifetime : public test::LocalizationTest {
protected:
    Engine engine;
    test::CodeScenes scenes;

    void SetUp() override {
        LocalizationTest::SetUp();
        setLanguage("en");
        engine.scenes().setSource(&scenes);
        scenes.add("MainMenu", sceneWith("menu", "Main menu v1"));
        scenes.add("Mission1", sceneWith("mission", "Mission table v2"));
        scenes.add("Mission2", sceneWith("mission2", "Mission table v3"));
        // This scene has a label but no manager, so its label can only be filled from an instance
        // left by an earlier scene.
        scenes.add("NoManager", [](World& world, std::vector<std::unique_ptr<GameObject>>& out) {
            out.push_back(label(world, "Label"));
        });
    }

    // A scene with a manager whose one table says `text` for "title", and a label showing it.
    static test::CodeScenes::Builder sceneWith(std::string name, std::string text) {
        // The strings are captured by copy because the builder is stored and runs later, once for
        // each load of the scene, long after sceneWith() has returned.
        return [name, text](World& world, std::vector<std::unique_ptr<GameObject>>& out) {
            // A detached object is not in the world yet, so languageFiles can be filled in before
            // the manager goes through its creation steps, which read that list.
            auto manager = world.makeDetached("LocalizationManager");
            manager->addComponent<LocalizationManager>()->languageFiles = {
                TextResource::fromText(name + ".xml", table("0", "English", {{"title", text}}))};
            out.push_back(std::move(manager));
            out.push_back(label(world, "Label"));
        };
    }

    // The caller owns the returned object until it moves it into a scene's list. It is static so
    // that scene builders can call it without a fixture object.
    static std::unique_ptr<GameObject> label(World& world, const std::string& name) {
        auto go = world.makeDetached(name);
        go->addComponent<Text>();
        go->addComponent<LocalizationUIText>()->key = "title";
        return go;
    }

    std::string labelText() {
        GameObject* go = engine.world().find("Label");
        // With no label in the world, the result is a readable marker, so a comparison fails with
        // a clear message and no null pointer is followed.
        return go && go->getComponent<Text>() ? go->getComponent<Text>()->text : "<no label>";
    }
    // Managers marked for removal are still counted until their object is freed at the end of the
    // frame.
    std::vector<LocalizationManager*> managers() {
        return engine.world().findObjectsOfType<LocalizationManager>(true);
    }
};

TEST_F(Lifetime, FirstManagerLivesOnAcrossSceneLoads) {
    // loadNow() has the scene in place when it returns, while loadScene() waits for the end of a
    // frame. The frame run next is what fills the label.
    ASSERT_TRUE(engine.scenes().loadNow("MainMenu"));
    test::frames(engine);
    ASSERT_EQ(managers().size(), 1u);
    LocalizationManager* first = managers()[0];
    EXPECT_TRUE(first->gameObject().scene()->persistent) << "marked to live on across scene loads";
    EXPECT_EQ(LocalizationManager::instance.manager(), first);
    EXPECT_EQ(labelText(), "Main menu v1");

    engine.scenes().loadScene("NoManager");
    // Two frames are needed: the load takes effect at the end of the first, and the new scene's
    // label is filled in the second.
    test::frames(engine, 2);
    EXPECT_EQ(engine.scenes().activeSceneName(), "NoManager");
    ASSERT_EQ(managers().size(), 1u);
    EXPECT_EQ(managers()[0], first);
    EXPECT_EQ(labelText(), "Main menu v1") << "a scene without a manager uses the living one";
}

TEST_F(Lifetime, NewcomerBecomesTheInstanceAndItsTablesOutliveItsObject) {
    ASSERT_TRUE(engine.scenes().loadNow("MainMenu"));
    test::frames(engine);
    LocalizationManager* first = managers().at(0);
    // A Ref turns false once its object is freed, so it can be tested at any time. The raw pointer
    // gives no such sign and may be used only while the object is known to be alive.
    Ref<LocalizationManager> firstRef(first);

    // Second scene load: a newcomer manager arrives.
    engine.scenes().loadScene("Mission1");
    test::frames(engine);  // the load takes effect at the end of this frame
    ASSERT_EQ(engine.scenes().activeSceneName(), "Mission1");
    ASSERT_EQ(managers().size(), 2u) << "the newcomer is removed at the end of the frame, not at once";
    // The newcomer has already taken over as the instance although its own object is marked for
    // removal. Its tables must therefore be held apart from the object, or lookups would fail one
    // frame later.
    LocalizationManager* newcomer = LocalizationManager::instance.manager();
    ASSERT_NE(newcomer, nullptr);
    EXPECT_NE(newcomer, first);
    EXPECT_TRUE(newcomer->gameObject().destroying());
    Ref<LocalizationManager> newcomerRef(newcomer);

    // From here on the raw newcomer pointer is stale, so the checks go through newcomerRef and the
    // instance. The same frame also fills the new label.
    test::frames(engine);  // end of frame: the newcomer's object is destroyed and freed
    EXPECT_FALSE(newcomerRef) << "the newcomer's scene object is gone";
    EXPECT_TRUE(firstRef) << "the first manager lives on";
    ASSERT_EQ(managers().size(), 1u);
    EXPECT_EQ(LocalizationManager::instance.manager(), nullptr) << "the instance's manager reads as none";
    EXPECT_TRUE(LocalizationManager::instance) << "but the instance still answers";
    EXPECT_EQ(LocalizationManager::instance.GetText("title"), "Mission table v2") << "with the newcomer's tables";
    EXPECT_EQ(labelText(), "Mission table v2");
    EXPECT_EQ(first->GetText("title"), "Main menu v1") << "the first manager keeps its own tables";

    // Third scene load: another newcomer replaces the instance; the previous newcomer's tables
    // are released, nothing dangles.
    std::weak_ptr<const LocalizationTables> previous = LocalizationManager::instance.sharedTables();
    engine.scenes().loadScene("Mission2");
    // The load happens at the end of the first frame and the newcomer is freed at the end of the
    // second. By then the instance holds the new tables, so the previous ones have lost their last
    // owner.
    test::frames(engine, 3);
    EXPECT_TRUE(previous.expired()) << "tables nobody can reach any more are freed";
    EXPECT_EQ(LocalizationManager::instance.GetText("title"), "Mission table v3");
    EXPECT_EQ(labelText(), "Mission table v3");

    // Back to a scene with no manager: the last instance answers.
    engine.scenes().loadScene("NoManager");
    test::frames(engine, 2);
    EXPECT_EQ(labelText(), "Mission table v3");
    EXPECT_EQ(managers().size(), 1u);
    EXPECT_TRUE(firstRef);
}

TEST_F(Lifetime, RestartingTheSameSceneTwiceKeepsOneManager) {
    ASSERT_TRUE(engine.scenes().loadNow("Mission1"));
    test::frames(engine);
    for (int i = 0; i < 3; ++i) {
        engine.scenes().loadScene("Mission1");
        // Each reload brings in a second manager, so the count is 2 after the first frame and back
        // to 1 after the second. A leftover manager would make the count grow with each pass.
        test::frames(engine, 2);
        EXPECT_EQ(managers().size(), 1u) << "load " << i;
        EXPECT_EQ(labelText(), "Mission table v2") << "load " << i;
    }
}

// Both objects are in the world before either manager counts, so each finds two and marks itself
// for removal. Each also becomes the instance in turn, so "two" replaces "one", and its tables
// stay after both objects are gone.
TEST_F(Lifetime, TwoManagersInOneSceneBothRemoveThemselvesButTheInstanceAnswers) {
    scenes.add("Twice", [](World& world, std::vector<std::unique_ptr<GameObject>>& out) {
        for (const char* text : {"one", "two"}) {
            auto m = world.makeDetached(std::string("Manager-") + text);
            m->addComponent<LocalizationManager>()->languageFiles = {
                TextResource::fromText(text, table("0", "English", {{"title", text}}))};
            out.push_back(std::move(m));
        }
        out.push_back(label(world, "Label"));
    });
    ASSERT_TRUE(engine.scenes().loadNow("Twice"));
    test::frames(engine, 2);
    EXPECT_TRUE(managers().empty()) << "each counted two managers on creation";
    EXPECT_EQ(LocalizationManager::instance.GetText("title"), "two") << "the last created is the instance";
    EXPECT_EQ(labelText(), "two");
}

// No frame is run: loadNow() alone creates the manager and parses its table. When the block ends
// the engine takes the manager with it, and the instance still answers because it shares ownership
// of the tables.
TEST_F(Lifetime, InstanceOutlivesTheEngine) {
    {
        Engine other;
        test::CodeScenes local;
        local.add("MainMenu", sceneWith("menu", "Main menu v1"));
        other.scenes().setSource(&local);
        ASSERT_TRUE(other.scenes().loadNow("MainMenu"));
    }
    EXPECT_EQ(LocalizationManager::instance.manager(), nullptr);
    EXPECT_EQ(LocalizationManager::instance.GetText("title"), "Main menu v1");
}

}  // namespace
}  // namespace kz

namespace kz {
namespace {

// The same lifetime through real scene files and the content folder's string tables.
TEST_F(Lifetime, TwoSceneFileLoads) {
    test::TempDir dir;
    dir.write("strings/menu.xml", table("0", "English", {{"title", "From the menu"}}));
    dir.write("strings/mission.xml", table("0", "English", {{"title", "From the mission"}}));
    // Builds the scene as JSON text around one table path. The manager comes before the label, as
    // in the scenes built in code, and the label starts with a placeholder that the localizer has
    // to replace.
    auto scene = [](const std::string& name, const std::string& tables) {
        return R"({"scene": ")" + name + R"(", "objects": [
          {"id": "loc", "name": "LocalizationManager", "components": [
            {"type": "LocalizationManager", "fields": {"languageFiles": [")" + tables + R"("]}}]},
          {"id": "label", "name": "Label", "components": [
            {"type": "Text", "fields": {"text": "placeholder", "alignment": "MiddleCenter"}},
            {"type": "LocalizationUIText", "fields": {"key": "title"}}]}]})";
    };
    dir.write("scenes/Menu.json", scene("Menu", "strings/menu.xml"));
    dir.write("scenes/Mission.json", scene("Mission", "strings/mission.xml"));
    // The scene files name their tables by relative path, such as "strings/menu.xml". This scope
    // makes the temporary folder the content folder those paths start from.
    test::ContentDirScope content(dir.path());
    ContentLibrary library(dir.path());
    // Takes the place of the code-built scenes that SetUp() gave the engine, so the names "Menu"
    // and "Mission" are looked up in the library.
    engine.scenes().setSource(&library);

    ASSERT_TRUE(engine.scenes().loadNow("Menu"));
    test::frames(engine);
    EXPECT_EQ(labelText(), "From the menu");
    Ref<LocalizationManager> first(managers().at(0));

    engine.scenes().loadScene("Mission");
    test::frames(engine, 3);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Mission");
    EXPECT_EQ(labelText(), "From the mission");
    EXPECT_EQ(managers().size(), 1u);
    EXPECT_TRUE(first);
    // The mission's manager has been freed by now, so the lookup on the next line is answered by
    // tables that outlived it.
    EXPECT_EQ(LocalizationManager::instance.manager(), nullptr);
    EXPECT_EQ(LocalizationManager::instance.GetText("title"), "From the mission");

    // Going back to the menu creates yet another manager from the file, which replaces the
    // instance and is then removed. The count is therefore 1 again.
    engine.scenes().loadScene("Menu");
    test::frames(engine, 3);
    EXPECT_EQ(labelText(), "From the menu");
    EXPECT_EQ(managers().size(), 1u);
}

}  // namespace
}  // namespace kz
