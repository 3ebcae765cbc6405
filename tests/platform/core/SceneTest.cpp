// Scene loading through a SceneSource: immediate and background loads, held activation,
// failures that keep the current scene, and objects kept alive across loads.
#include "CoreTestSupport.h"

#include <algorithm>

namespace kztest {
namespace {

using kz::GameObject;
using kz::Ref;

// Matches a whole journal line such as "A1:onCreate", so a partial name finds nothing.
bool has(const std::string& line) {
    return std::find(journal().begin(), journal().end(), line) != journal().end();
}
// Gives the index of the first match. A missing line gives journal().size(), which compares as
// later than every recorded line, so an EXPECT_LT whose right-hand line is absent would still
// pass. Check that line with has() first.
size_t at(const std::string& line) {
    return static_cast<size_t>(std::find(journal().begin(), journal().end(), line) - journal().begin());
}

// Fixture with scenes "A", "B" and the failing "Broken". The journal collects object callbacks,
// "sys:" lines from the system and "loaded:" lines from the hook in one sequence, which lets the
// tests compare their order.
class SceneTest : public CoreTest {
protected:
    SceneTest() {
        // The first object of each simple scene also gets a child named "Child", which is why it
        // turns up in the expected journals and name lists below.
        source.addSimple("A", {"A1", "A2"});
        source.addSimple("B", {"B1"});
        // Builds some objects, then fails as a bad file would: nothing of it may come to life.
        source.scenes["Broken"] = [](kz::World& w, kz::StagedScene& out, std::string& err) {
            auto go = w.makeDetached("Half");
            go->addComponent<Life>();
            // The half-built object is handed over before the failure is returned, so the load has
            // something staged that it must discard. The tests look for "Half" to prove that it
            // did.
            out.objects.push_back(std::move(go));
            // This text comes back in the logged error, after "Scene "Broken" failed to load: ".
            err = "Broken.json:3: unknown field \"speeed\"";
            return false;
        };
        engine.scenes().setSource(&source);
        engine.addSystem(&sys);
        engine.scenes().onLoaded = [](const std::string& name) { note("loaded", name); };
    }
    // A derived destructor body runs before the members and the base are destroyed, so sys is
    // taken out of the engine while both still exist.
    ~SceneTest() override { engine.removeSystem(&sys); }

    TestSource source;
    RecSystem sys;
};

TEST_F(SceneTest, LoadingASceneReplacesTheActiveOne) {
    EXPECT_TRUE(engine.scenes().sceneExists("A"));
    EXPECT_FALSE(engine.scenes().sceneExists("Nope"));
    // loadNow does its work inside the call: the names, the objects and the journal are checked
    // without running a frame.
    ASSERT_TRUE(engine.scenes().loadNow("A"));
    EXPECT_EQ(engine.scenes().activeSceneName(), "A");
    EXPECT_EQ(world.activeScene().name, "A");
    // Systems are told first (even of the empty start scene); then file order, roots before
    // their children, creation callbacks at once.
    EXPECT_EQ(journal(), (Lines{"sys:sceneUnloading", "A1:onCreate", "A1:onEnable", "Child:onCreate", "Child:onEnable", "A2:onCreate",
                                "A2:onEnable", "loaded:A"}));
    GameObject* a1 = world.find("A1");
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(world.find("A1/Child")->transform().parent(), &a1->transform());
    EXPECT_EQ(a1->scene(), &world.activeScene());
    // The raw pointer a1 must not be used once scene B has replaced A. The Ref can still be asked
    // then, and it turns false when the object is gone.
    Ref<GameObject> a1Ref(a1);

    run(1);
    // Clearing after a full frame leaves just the events of the loading frame, so the order checks
    // below can't match lines from the first load.
    journal().clear();
    engine.scenes().loadScene("B");
    EXPECT_EQ(engine.scenes().activeSceneName(), "A") << "an immediate load takes effect at the end of the frame";
    run(1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "B");
    EXPECT_FALSE(a1Ref);
    EXPECT_EQ(world.find("A1"), nullptr);
    ASSERT_NE(world.find("B1"), nullptr);
    // The old scene's objects end before the new one's begin, and systems hear of it first.
    ASSERT_TRUE(has("sys:sceneUnloading") && has("A1:onDestroy") && has("B1:onCreate") && has("sys:endOfFrame"));
    // The old scene still gets its normal update in the frame that replaces it; the unload comes
    // after that.
    EXPECT_LT(at("A1:eachFrame"), at("sys:sceneUnloading"));
    EXPECT_LT(at("sys:sceneUnloading"), at("A1:onDestroy"));
    EXPECT_LT(at("A2:onDestroy"), at("B1:onCreate"));
    // The new scene is fully loaded before systems get their endOfFrame, so they end the frame
    // with B already active.
    EXPECT_LT(at("loaded:B"), at("sys:endOfFrame"));
    journal().clear();
    run(1);
    // B1 was created at the end of the previous frame, so its beforeFirstFrame callback is due in
    // this one.
    EXPECT_TRUE(has("B1:beforeFirstFrame"));
    std::vector<std::string> names;
    for (GameObject* g : world.objects())
        if (g->alive()) names.push_back(g->name());
    EXPECT_EQ(names, (std::vector<std::string>{"B1", "Child"}));
}

// Runs B, A, B over a kept tree, so that both leaving a scene and coming back to it are covered.
TEST_F(SceneTest, DontDestroyOnLoadKeepsATreeAcrossLoads) {
    ASSERT_TRUE(engine.scenes().loadNow("A"));
    GameObject& keeper = make("Keeper");
    keeper.addComponent<Life>();
    GameObject& inner = make("Inner", &keeper);
    inner.addComponent<Life>();
    {
        // The capture lives in its own block, so it sees the messages of this one call.
        kz::log::Capture cap;
        world.dontDestroyOnLoad(inner);  // only roots can be kept: the whole tree is
        EXPECT_TRUE(cap.contains(kz::LogLevel::Warning, "DontDestroyOnLoad only works for root objects"));
    }
    world.dontDestroyOnLoad(keeper);
    EXPECT_EQ(keeper.scene(), &world.persistentScene());
    EXPECT_EQ(inner.scene(), &world.persistentScene());
    // The two kept objects and one ordinary object are tracked side by side: the loads must end a1
    // and leave the others alone.
    Ref<GameObject> keeperRef(&keeper), innerRef(&inner), a1(world.find("A1"));
    run(1);

    for (const char* next : {"B", "A", "B"}) {
        SCOPED_TRACE(next);
        journal().clear();
        engine.scenes().loadScene(next);
        run(1);
        EXPECT_EQ(engine.scenes().activeSceneName(), next);
        EXPECT_TRUE(keeperRef && innerRef);
        // Surviving is not enough: a kept object must not be disabled on the way either, or its
        // components would see a break in their life.
        EXPECT_FALSE(has("Keeper:onDestroy") || has("Keeper:onDisable") || has("Inner:onDestroy"));
        EXPECT_EQ(world.find("Keeper/Inner"), &inner);
        journal().clear();
        run(1);
        EXPECT_TRUE(has("Keeper:eachFrame") && has("Inner:eachFrame")) << "kept objects keep running";
    }
    // Scene A was loaded again inside the loop, but that made a new A1. The Ref follows the
    // object, not the name, so it stays empty.
    EXPECT_FALSE(a1);

    // A child made later under a kept object is kept too.
    GameObject& late = make("Late", &keeper);
    EXPECT_EQ(late.scene(), &world.persistentScene());
    // Inner and Late belong to the persistent scene too, but they are children, so Keeper is its
    // one root.
    EXPECT_EQ(world.roots(&world.persistentScene()), (std::vector<GameObject*>{&keeper}));
    engine.scenes().loadScene("A");
    run(1);
    EXPECT_EQ(world.find("Keeper/Late"), &late);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    ASSERT_TRUE(engine.scenes().loadNow("A"));
    run(1);
    journal().clear();

    auto load = engine.scenes().loadSceneAsync("B");
    // Set before the first frame runs, because a load that is allowed to activate would do so in
    // the second frame.
    load->allowSceneActivation = false;
    EXPECT_EQ(load->sceneName(), "B");
    // The call itself builds nothing that shows: progress leaves 0 in the next frame.
    EXPECT_FLOAT_EQ(load->progress(), 0.f);
    EXPECT_FALSE(load->isDone());
    for (int f = 0; f < 10; ++f) {
        run(1);
        // 0.9 means built and waiting. It is reached in the first frame and must neither creep up
        // nor finish during the other nine.
        EXPECT_FLOAT_EQ(load->progress(), 0.9f) << "frame " << f;
        EXPECT_FALSE(load->isDone());
        EXPECT_FALSE(load->failed());
        EXPECT_EQ(engine.scenes().activeSceneName(), "A");
        ASSERT_NE(world.find("A1"), nullptr);
    }
    EXPECT_FALSE(has("B1:onCreate")) << "a staged scene is not alive";
    // Staged objects are kept out of the look-ups as well as out of the callbacks, so game code
    // can't reach them early.
    EXPECT_EQ(world.find("B1"), nullptr);

    load->allowSceneActivation = true;
    // One frame is enough after permission is given, since the scene is already built: A ends, B
    // begins and the load reports done together.
    run(1);
    EXPECT_FLOAT_EQ(load->progress(), 1.f);
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(engine.scenes().activeSceneName(), "B");
    EXPECT_NE(world.find("B1"), nullptr);
    EXPECT_EQ(world.find("A1"), nullptr);
    EXPECT_TRUE(has("A1:onDestroy") && has("B1:onCreate") && has("loaded:B"));
    EXPECT_FALSE(engine.scenes().hasPending());
}

TEST_F(SceneTest, AsyncLoadAllowedFromTheStartActivatesInTheNextFrame) {
    ASSERT_TRUE(engine.scenes().loadNow("A"));
    // allowSceneActivation is left as it is, so this covers its default. Frame 1 builds the scene
    // and stops at 0.9, frame 2 activates it.
    auto load = engine.scenes().loadSceneAsync("B");
    run(1);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(engine.scenes().activeSceneName(), "A");
    run(1);
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.f);
    EXPECT_EQ(engine.scenes().activeSceneName(), "B");
}

// Covers three loads at different stages: one built and held, one just requested with no frame run
// since, and one immediate load waiting for the end of the frame.
TEST_F(SceneTest, AbandonedLoadsEndFailedAndNeverActivate) {
    ASSERT_TRUE(engine.scenes().loadNow("A"));
    auto held = engine.scenes().loadSceneAsync("B");
    held->allowSceneActivation = false;
    run(2);
    ASSERT_FLOAT_EQ(held->progress(), 0.9f);  // built, waiting
    auto early = engine.scenes().loadSceneAsync("B");
    engine.scenes().loadScene("B");

    engine.scenes().abandonLoads();
    EXPECT_FALSE(engine.scenes().hasPending());
    for (const auto& load : {held, early}) {
        // Abandoned loads count as done and failed, so code that waits on isDone() comes to an
        // end.
        EXPECT_TRUE(load->isDone());
        EXPECT_TRUE(load->failed());
    }
    // Permission given too late must have no effect. Two frames are what a fresh background load
    // needs to activate, so a leftover one would show here.
    held->allowSceneActivation = true;
    run(2);
    EXPECT_EQ(engine.scenes().activeSceneName(), "A");
    EXPECT_NE(world.find("A1"), nullptr);
    EXPECT_FALSE(has("B1:onCreate"));
}

TEST_F(SceneTest, AFailedLoadKeepsTheCurrentScene) {
    // Each load function triggers one failure and checks its own return value or handle; error is
    // a piece of text that the log must contain.
    struct Case {
        const char* name;
        std::function<void(kz::Engine&)> load;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"loadNow of an unknown scene",
         [](kz::Engine& e) { EXPECT_FALSE(e.scenes().loadNow("Missing")); },
         "Scene \"Missing\" failed to load: no such scene"},
        {"loadNow of a broken scene",
         [](kz::Engine& e) { EXPECT_FALSE(e.scenes().loadNow("Broken")); },
         "Scene \"Broken\" failed to load: Broken.json:3: unknown field \"speeed\""},
        {"loadScene of an unknown scene, in the frame",
         [](kz::Engine& e) {
             // loadScene only queues the request, so the error is logged in the frame that follows
             // and not by the call.
             e.scenes().loadScene("Missing");
             e.frame(1.0 / 60);
         },
         "Scene \"Missing\" failed to load"},
        {"async load of a broken scene",
         [](kz::Engine& e) {
             auto load = e.scenes().loadSceneAsync("Broken");
             // A good load takes two frames, so three leave time for the failure to be reported.
             for (int i = 0; i < 3; ++i) e.frame(1.0 / 60);
             EXPECT_TRUE(load->failed());
             EXPECT_TRUE(load->isDone());
             // A failed load is done but stops short of 1, so progress alone can't be used to wait
             // for the end.
             EXPECT_LT(load->progress(), 1.f);
         },
         "Scene \"Broken\" failed to load: Broken.json:3"},
    };
    ASSERT_TRUE(engine.scenes().loadNow("A"));
    // The same two objects are followed through all the cases, which works because each failure
    // has to leave scene A as it was.
    Ref<GameObject> a1(world.find("A1")), child(world.find("A1/Child"));
    run(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal().clear();
        kz::log::Capture cap;
        c.load(engine);
        EXPECT_TRUE(cap.contains(kz::LogLevel::Error, c.error));
        EXPECT_EQ(engine.scenes().activeSceneName(), "A");
        EXPECT_TRUE(a1 && child);
        // Compares addresses: an A1 that had been destroyed and built again would have the right
        // name but fail here.
        EXPECT_EQ(world.find("A1"), a1.get());
        EXPECT_EQ(world.find("Half"), nullptr);
        // The missing "sys:sceneUnloading" shows that the failure is found before the unload
        // begins, so systems don't drop what they hold for a scene that stays.
        EXPECT_FALSE(has("Half:onCreate") || has("A1:onDestroy") || has("A1:onDisable") || has("loaded:Missing") ||
                     has("loaded:Broken") || has("sys:sceneUnloading"));
        EXPECT_FALSE(engine.scenes().hasPending());
    }
    run(1);
    EXPECT_TRUE(has("A1:eachFrame"));
}

TEST_F(SceneTest, SystemsHearOfEveryUnloadAndTheObjectListHoldsOnlyLiveObjects) {
    struct Case {
        const char* name;
        std::function<void(kz::Engine&)> load;
    };
    const std::vector<Case> cases = {
        {"loaded now, between frames", [](kz::Engine& e) { ASSERT_TRUE(e.scenes().loadNow("B")); }},
        {"loaded in the frame", [](kz::Engine& e) {
             e.scenes().loadScene("B");
             e.frame(1.0 / 60);
         }},
        {"loaded in the background", [](kz::Engine& e) {
             // isDone() also turns true for a failed load, so the loop can end without B. The
             // checks on the unload and on the names catch that.
             auto load = e.scenes().loadSceneAsync("B");
             while (!load->isDone()) e.frame(1.0 / 60);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round ends in scene B, so A has to be loaded again before the next way of loading
        // is tried.
        ASSERT_TRUE(engine.scenes().loadNow("A"));
        run(2);
        journal().clear();
        c.load(engine);
        ASSERT_TRUE(has("sys:sceneUnloading"));
        EXPECT_LT(at("sys:sceneUnloading"), at("A1:onDestroy"));
        std::vector<std::string> names;
        // Dead objects are written out with a mark instead of being skipped, so one left in the
        // list after the load shows up as "<dead A1>" in the failure message.
        for (GameObject* g : world.objects()) names.push_back(g->alive() ? g->name() : "<dead " + g->name() + ">");
        EXPECT_EQ(names, (std::vector<std::string>{"B1", "Child"}));
    }
}

// A source may create a scene's objects in any order (here: the roots first, then the
// children). Renaming or re-tagging an object and back must not change what the look-ups find.
TEST_F(SceneTest, LookUpsInALoadedSceneAreStableUnderRenames) {
    // Makes two objects named "X" with tag "T", one a root and one under Holder, so that a look-up
    // by name or tag has more than one possible answer.
    source.scenes["RootsFirst"] = [](kz::World& w, kz::StagedScene& out, std::string&) {
        auto holder = w.makeDetached("Holder");
        auto rootX = w.makeDetached("X");
        auto childX = w.makeDetached("X");
        rootX->setTag("T");
        childX->setTag("T");
        childX->transform().setParent(&holder->transform(), false);
        out.objects.push_back(std::move(holder));
        out.objects.push_back(std::move(rootX));
        out.objects.push_back(std::move(childX));
        return true;
    };
    ASSERT_TRUE(engine.scenes().loadNow("RootsFirst"));
    // The leading slash asks for the root X, the path through Holder for the child. This tells the
    // two apart whichever one a plain "X" finds.
    GameObject* rootX = world.find("/X");
    GameObject* childX = world.find("Holder/X");
    ASSERT_TRUE(rootX && childX && rootX != childX);
    // Which X comes first is not prescribed. The answers right after loading are the baseline that
    // the later look-ups must repeat.
    GameObject* first = world.find("X");
    GameObject* firstTagged = world.findWithTag("T");
    std::vector<GameObject*> allTagged = world.findAllWithTag("T");
    ASSERT_EQ(allTagged.size(), 2u);
    // Either object may be the first match, so both take their turn at being renamed and
    // re-tagged.
    for (GameObject* g : {rootX, childX}) {
        SCOPED_TRACE(g == rootX ? "root X renamed" : "child X renamed");
        g->setName("Y");
        g->setName("X");
        g->setTag("U");
        g->setTag("T");
        EXPECT_EQ(world.find("X"), first);
        EXPECT_EQ(world.findWithTag("T"), firstTagged);
        EXPECT_EQ(world.findAllWithTag("T"), allTagged);
    }
}

// Uses a bare engine, since the fixture sets a source. The two ways of loading log different
// texts, so neither message can satisfy the check for the other.
TEST(Scenes, LoadingWithoutASourceFailsCleanly) {
    kz::Engine e;
    kz::log::Capture cap;
    EXPECT_FALSE(e.scenes().loadNow("A"));
    EXPECT_TRUE(cap.contains(kz::LogLevel::Error, "Scene \"A\" cannot be loaded: no scene source"));
    // A handle comes back even without a source; the failure is reported on it, and in the log,
    // once a frame has run.
    auto load = e.scenes().loadSceneAsync("A");
    e.frame(1.0 / 60);
    EXPECT_TRUE(load->failed());
    EXPECT_TRUE(cap.contains(kz::LogLevel::Error, "Scene \"A\" failed to load: no scene source"));
}

}  // namespace
}  // namespace kztest
