// Look-ups through the world's indices (name, path, tag, component type) and copies of object
// trees (live objects and templates).
#include "CoreTestSupport.h"

#include "platform/core/Random.h"

#include <algorithm>

namespace kztest {
namespace {

using kz::GameObject;
using kz::Ref;
using kz::Vec3;
using kz::World;

// Two kinds of one base, as the colliders are: a query for the base finds both.
struct Shape : kz::Component {};
struct Marker : Shape {};
struct Ring : Shape {};
// Stands outside the Shape family, so that a query for the base can be seen to leave something
// out.
struct Unrelated : kz::Component {};

// A component with configured fields (copied with the object) and working state (not copied).
struct Part : kz::Component {
    float damage = 10;
    std::string label = "part";
    // The tests aim target and buddy at objects inside the copied tree and outside at one beyond
    // it, since copying treats the two kinds differently.
    Ref<GameObject> target;
    Ref<GameObject> outside;
    Ref<Part> buddy;
    std::vector<Ref<GameObject>> list;
    float heat = 0;
    int hits = 0;
    // Starts at a position that no test expects, so a creation callback that never ran cannot pass
    // for one that saw the right place.
    Vec3 seenAtCreate{-1, -1, -1};

    // Records where the object stood when the callback ran, which shows whether placement came
    // before creation. The journal line carries the name the object had at that moment.
    void onCreate() override {
        seenAtCreate = transform().position();
        note(gameObject().name(), "onCreate");
    }
    // The choice between field and state decides what a copy receives: members listed with field
    // are carried over, those listed with state start again from their defaults. The creation
    // position is not listed at all.
    static void reflect(kz::TypeBuilder<Part>& t) {
        t.field("damage", &Part::damage)
            .field("label", &Part::label)
            .field("target", &Part::target)
            .field("outside", &Part::outside)
            .field("buddy", &Part::buddy)
            .field("list", &Part::list)
            .state("heat", &Part::heat)
            .state("hits", &Part::hits);
    }
};

// Registration is what lets a type be looked up by its name. Shape is not registered here, yet the
// typed queries for it are expected to work.
KZ_REGISTER_COMPONENT(Marker);
KZ_REGISTER_COMPONENT(Ring);
KZ_REGISTER_COMPONENT(Unrelated);
KZ_REGISTER_COMPONENT(Part);

// Compares each component by itself and knows nothing of angles: a reading of 359.99 against 0
// would fail, so it suits only angles well away from the wrap.
void expectVec(const Vec3& got, const Vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// ------------------------------------------------------------------ look-ups

TEST_F(CoreTest, FindByNameAndPathFindsActiveObjectsOnly) {
    // The order of creation matters below: where a name is shared, the older object is expected,
    // so Ship's Gun comes before Other's and the first Rock before the second.
    GameObject& ship = make("Ship");
    GameObject& gun = make("Gun", &ship);
    GameObject& barrel = make("Barrel", &gun);
    GameObject& rock1 = make("Rock");
    GameObject& rock2 = make("Rock");
    GameObject& other = make("Other");
    GameObject& otherGun = make("Gun", &other);  // a second "Gun", under a different parent

    struct Q {
        const char* query;
        GameObject* expected;
    };
    // The label names the stage in any failure. The checks inside do not stop at a mismatch, so
    // one run shows every wrong query of a stage.
    auto check = [&](const char* when, std::vector<Q> qs) {
        SCOPED_TRACE(when);
        for (const Q& q : qs) EXPECT_EQ(world.find(q.query), q.expected) << "find(\"" << q.query << "\")";
    };

    // A path without a leading slash may start at any object, so Gun/Barrel works although Gun is
    // not a root. With the slash the first name must be a root, and both Guns have parents.
    check("all active", {{"Ship", &ship},
                         {"Gun", &gun},  // first by creation
                         {"Barrel", &barrel},
                         {"Ship/Gun", &gun},
                         {"Other/Gun", &otherGun},
                         {"Ship/Gun/Barrel", &barrel},
                         {"Gun/Barrel", &barrel},
                         {"/Ship/Gun", &gun},
                         {"/Gun", nullptr},  // a leading slash starts at a root
                         {"Ship/Barrel", nullptr},  // paths go one level at a time
                         {"Ship/Nope", nullptr},
                         {"Nope", nullptr},
                         {"Rock", &rock1},
                         {"", nullptr}});

    // The bare name now passes to the next active Gun, while the path through Ship has no second
    // candidate and finds nothing.
    gun.setActive(false);
    check("Gun inactive", {{"Ship", &ship},
                           {"Gun", &otherGun},
                           {"Ship/Gun", nullptr},
                           {"Barrel", nullptr},  // inactive through its parent
                           {"Gun/Barrel", nullptr},
                           {"Ship/Gun/Barrel", nullptr}});
    // Gun is switched on again first, so that in the next stage it is hidden by its parent alone.
    gun.setActive(true);
    ship.setActive(false);
    check("Ship inactive", {{"Ship", nullptr}, {"Gun", &otherGun}, {"Barrel", nullptr}, {"Other/Gun", &otherGun}});
    ship.setActive(true);

    // A rename has to leave the old name and join the new one: Rock passes to the second rock, and
    // paths through the old name stop working.
    rock1.setName("Stone");
    gun.setName("Cannon");
    check("renamed", {{"Rock", &rock2},
                      {"Stone", &rock1},
                      {"Ship/Cannon/Barrel", &barrel},
                      {"Ship/Gun", nullptr},
                      {"Gun", &otherGun},
                      {"Cannon", &gun}});
    // The first rock regains its place ahead of the second. Had it been put at the end of the list
    // on its return, the second rock would be found here.
    rock1.setName("Rock");
    check("renamed back: creation order is kept", {{"Rock", &rock1}});

    // This removal waits for the end of the frame, which run(1) brings about; destroyNow below
    // takes effect at once.
    world.destroy(rock1);
    check("destroyed at the end of the frame: still there during the frame", {{"Rock", &rock1}});
    run(1);
    check("after the frame", {{"Rock", &rock2}});
    world.destroyNow(rock2);
    // Destroying the Cannon takes its child Barrel with it but leaves its parent Ship alone.
    world.destroyNow(gun);
    check("destroyed now", {{"Rock", nullptr}, {"Cannon", nullptr}, {"Barrel", nullptr}, {"Ship", &ship}});
}

// The first object named A is a dead end, so a look-up that settled on it would miss the path that
// exists under the second.
TEST_F(CoreTest, PathLookupTriesEveryObjectOfTheFirstName) {
    make("A");                       // no child B
    GameObject& a2 = make("A");
    GameObject& b = make("B", &a2);
    GameObject& hidden = make("A");
    // This A is active and only its B is not, so the last step of the path must be checked for
    // activity as well as the first.
    make("B", &hidden).setActive(false);
    EXPECT_EQ(world.find("A/B"), &b);
    // Hides its child B as well, which removes the one full path that was active.
    a2.setActive(false);
    EXPECT_EQ(world.find("A/B"), nullptr);  // the only other A/B is inactive
}

TEST_F(CoreTest, FindWithTagAndFindObjectOfTypeFollowRetagActivationAndDestruction) {
    GameObject& p = make("Player");
    p.setTag("Player");
    GameObject& e1 = make("E1");
    e1.setTag("Enemy");
    GameObject& e2 = make("E2");
    e2.setTag("Enemy");
    Marker* m1 = e1.addComponent<Marker>();
    Marker* m2 = e2.addComponent<Marker>();

    EXPECT_EQ(world.findWithTag("Player"), &p);
    EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<GameObject*>{&e1, &e2}));
    EXPECT_EQ(world.findWithTag("Nobody"), nullptr);
    EXPECT_TRUE(world.findAllWithTag("Nobody").empty());
    EXPECT_TRUE(e1.compareTag("Enemy"));
    EXPECT_EQ(world.findObjectOfType<Marker>(), m1);

    // The tag must leave one list and enter the other at once, with no frame run between. When it
    // is set back, the object returns to its place before the second enemy.
    e1.setTag("Dead");
    EXPECT_EQ(world.findWithTag("Enemy"), &e2);
    EXPECT_EQ(world.findWithTag("Dead"), &e1);
    e1.setTag("Enemy");
    EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<GameObject*>{&e1, &e2})) << "creation order kept";

    e1.setActive(false);
    EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<GameObject*>{&e2}));
    EXPECT_EQ(world.findObjectOfType<Marker>(), m2);
    // Passing true includes inactive objects, so the older marker comes first again.
    EXPECT_EQ(world.findObjectOfType<Marker>(true), m1);
    EXPECT_EQ(world.findObjectsOfType<Marker>(), (std::vector<Marker*>{m2}));
    EXPECT_EQ(world.findObjectsOfType<Marker>(true), (std::vector<Marker*>{m1, m2}));
    const kz::TypeInfo* markerType = kz::registry().find("Marker");
    // The pointer is dereferenced just below, so a failed registration has to stop the test here.
    ASSERT_NE(markerType, nullptr);
    EXPECT_EQ(world.findObjectOfType(*markerType), m2);
    EXPECT_EQ(world.findObjectsOfType(*markerType, true).size(), 2u);
    e1.setActive(true);

    // Removes the component and keeps its object, which is why the tag query still finds the first
    // enemy while the marker query moves on.
    world.destroyNow(*m1);  // the component only
    EXPECT_EQ(world.findObjectOfType<Marker>(true), m2);
    EXPECT_EQ(world.findWithTag("Enemy"), &e1);
    // Destroying the object takes its marker with it once the frame ends, and since the first
    // marker is already gone none is left.
    world.destroy(e2);
    run(1);
    EXPECT_EQ(world.findObjectOfType<Marker>(true), nullptr);
    EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<GameObject*>{&e1}));
}

// One index, one rule: a type's query finds its subclasses too, in the order the components
// joined the world, whether the query comes before or after they exist.
TEST_F(CoreTest, AQueryForABaseTypeFindsEverySubclassInTheOrderTheyJoined) {
    // The additions alternate between types and objects on purpose, so that the expected order
    // matches neither a grouping by type nor, once the last marker joins, one by object.
    GameObject& a = make("A");
    GameObject& b = make("B");
    Marker* m1 = a.addComponent<Marker>();
    a.addComponent<Unrelated>();
    Ring* r1 = b.addComponent<Ring>();
    Marker* m2 = b.addComponent<Marker>();
    // The base's list is made now, from the components already there.
    EXPECT_EQ(world.findObjectsOfType<Shape>(), (std::vector<Shape*>{m1, r1, m2}));
    EXPECT_EQ(world.findObjectOfType<Shape>(), m1);
    // The four are the three shapes and the Unrelated added above; the objects' transforms are not
    // counted as components.
    EXPECT_EQ(world.findObjectsOfType<kz::Component>().size(), 4u);
    // Later components join the lists already made, a type first seen now too.
    GameObject& c = make("C");
    Ring* r2 = c.addComponent<Ring>();
    Marker* m3 = a.addComponent<Marker>();  // joins last, though its object is the oldest
    EXPECT_EQ(world.findObjectsOfType<Shape>(), (std::vector<Shape*>{m1, r1, m2, r2, m3}));
    EXPECT_EQ(world.findObjectsOfType<Ring>(), (std::vector<Ring*>{r1, r2}));
    // A query by registered type follows the same rule.
    const kz::TypeInfo* ringType = kz::registry().find("Ring");
    ASSERT_NE(ringType, nullptr);
    EXPECT_EQ(world.findObjectsOfType(*ringType), (std::vector<kz::Component*>{r1, r2}));
    // The walk without a list skips inactive objects unless asked, and destroyed components.
    b.setActive(false);
    world.destroyNow(*m1);
    std::vector<Shape*> walked;
    for (Shape* s : world.objectsOfType<Shape>()) walked.push_back(s);
    EXPECT_EQ(walked, (std::vector<Shape*>{r2, m3}));
    // Including inactive objects gives five less the destroyed one. No frame has run since, so the
    // walk itself has to pass over the destroyed component.
    EXPECT_EQ(world.objectsOfType<Shape>(true).count(), 4u);
    run(1);  // compaction keeps the order
    EXPECT_EQ(world.findObjectsOfType<Shape>(true), (std::vector<Shape*>{r1, m2, r2, m3}));
    EXPECT_TRUE(world.objectsOfType<Unrelated>().first() != nullptr);
}

// The indices must always give what a walk over every object in creation order would give.
// A seeded series of creations, renames, re-tags, activations, re-parentings and destructions,
// checked against that walk after every step.
TEST_F(CoreTest, IndicesAgreeWithAWalkOverAllObjectsThroughRandomEdits) {
    // The fixed seed repeats the same series on every run, so the step number in a failure leads
    // back to the same edit.
    kz::Random rng(1234);
    const std::vector<std::string> names = {"A", "B", "C", "D"};
    const std::vector<std::string> tags = {"Untagged", "Enemy", "Player"};
    // These lists are the reference that the indices are checked against. Entries are only ever
    // appended: a reference to a destroyed object tests false and is skipped, which keeps the
    // order intact without any removal.
    std::vector<Ref<GameObject>> all;   // creation order
    std::vector<Ref<Marker>> markers;   // order of addition
    std::vector<Ref<Shape>> shapes;     // markers and rings, order of addition

    auto alive = [&] {
        std::vector<GameObject*> out;
        for (auto& r : all)
            if (r) out.push_back(r.get());
        return out;
    };
    // The upper bound of range is exclusive, so the size of the list can be passed as it is. An
    // empty world gives null, which callers must allow for.
    auto pick = [&]() -> GameObject* {
        auto live = alive();
        return live.empty() ? nullptr : live[static_cast<size_t>(rng.range(0, static_cast<int>(live.size())))];
    };
    // Works out each answer afresh by a plain walk and compares it with the world's. The indices
    // take no part in the expected values, so a stale entry in them cannot hide.
    auto verify = [&](int step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        // The root of a copy has "(Clone)" added to its name, so it matches none of these names
        // until a rename gives it one of them. Its tag is checked from the start.
        for (auto& n : names) {
            GameObject* want = nullptr;
            for (GameObject* g : alive())
                if (g->name() == n && g->activeInHierarchy()) {
                    want = g;
                    break;
                }
            ASSERT_EQ(world.find(n), want) << "name " << n;
        }
        for (auto& t : tags) {
            std::vector<GameObject*> want;
            for (GameObject* g : alive())
                if (g->tag() == t && g->activeInHierarchy()) want.push_back(g);
            ASSERT_EQ(world.findAllWithTag(t), want) << "tag " << t;
            ASSERT_EQ(world.findWithTag(t), want.empty() ? nullptr : want.front()) << "tag " << t;
        }
        // The first list holds markers on active objects and the second every living one, matching
        // the two forms of the query.
        std::vector<Marker*> active, any;
        for (auto& m : markers)
            if (m) {
                any.push_back(m.get());
                if (m->gameObject().activeInHierarchy()) active.push_back(m.get());
            }
        ASSERT_EQ(world.findObjectsOfType<Marker>(), active);
        ASSERT_EQ(world.findObjectsOfType<Marker>(true), any);
        ASSERT_EQ(world.findObjectOfType<Marker>(), active.empty() ? nullptr : active.front());
        std::vector<Shape*> activeShapes;
        for (auto& s : shapes)
            if (s && s->gameObject().activeInHierarchy()) activeShapes.push_back(s.get());
        ASSERT_EQ(world.findObjectsOfType<Shape>(), activeShapes);
    };

    for (int step = 0; step < 600; ++step) {
        GameObject* target = pick();
        // With nothing alive the step must create. Otherwise the range gives 0 to 7, one value for
        // each case below.
        int op = target ? rng.range(0, 8) : 0;
        switch (op) {
            case 0: {  // create, maybe under a parent, maybe with a marker
                // About half the new objects ask for a parent, and an empty world makes them roots
                // anyway. A parent may be inactive, so an object can be hidden from the moment it
                // is made.
                GameObject* parent = rng.range(0, 2) ? pick() : nullptr;
                GameObject& g = make(names[static_cast<size_t>(rng.range(0, 4))], parent);
                g.setTag(tags[static_cast<size_t>(rng.range(0, 3))]);
                all.emplace_back(&g);
                if (rng.range(0, 2)) {
                    // The marker is added before any ring and entered in both lists straight away,
                    // since the expected order is the order of addition.
                    markers.emplace_back(g.addComponent<Marker>());
                    shapes.emplace_back(markers.back());
                }
                if (rng.range(0, 3) == 0) shapes.emplace_back(g.addComponent<Ring>());
                break;
            }
            case 1: target->setName(names[static_cast<size_t>(rng.range(0, 4))]); break;
            case 2: target->setTag(tags[static_cast<size_t>(rng.range(0, 3))]); break;
            case 3: target->setActive(!target->activeSelf()); break;
            case 4: {  // re-parent (never under its own descendant), or back to the root
                GameObject* parent = rng.range(0, 3) ? pick() : nullptr;
                // The world refuses a parent that is the object itself or lies below it, so such a
                // pick becomes a move to the root and the step still does something.
                if (parent && (parent == target || parent->transform().isChildOf(target->transform()))) parent = nullptr;
                // The last argument chooses at random between keeping the world and the local
                // placement; neither choice may affect the look-ups.
                target->transform().setParent(parent ? &parent->transform() : nullptr, rng.range(0, 2) == 1);
                break;
            }
            // The two ways of destroying are mixed on purpose: one takes effect within the step,
            // the other stays pending until a frame runs, and the check after the step must hold
            // in both states.
            case 5: world.destroyNow(*target); break;
            case 6: world.destroy(*target); break;
            case 7: {  // instantiate a copy (its objects join in creation order)
                GameObject& c = world.instantiate(*target);
                std::vector<GameObject*> tree{&c};
                // The list grows while it is walked, so it is indexed: push_back may move the
                // elements and would invalidate an iterator. It ends up holding the copy's root
                // and all its descendants, level by level.
                for (size_t i = 0; i < tree.size(); ++i)
                    for (auto* t : tree[i]->transform().children()) tree.push_back(&t->gameObject());
                // Level by level need not be the order in which the copies were made, so they are
                // sorted by id, which the test relies on to rise with creation, before joining the
                // reference lists.
                std::sort(tree.begin(), tree.end(), [](auto* a, auto* b) { return a->id() < b->id(); });
                for (GameObject* g : tree) {
                    all.emplace_back(g);
                    // One marker is enough to ask for, as no step gives an object more than one.
                    // The query for shapes must return them all, since a marker and a ring can sit
                    // on the same object.
                    if (auto* m = g->getComponent<Marker>()) markers.emplace_back(m);
                    for (auto* s : g->getComponents<Shape>()) shapes.emplace_back(s);
                }
                break;
            }
        }
        // A frame runs in about one step in four, so the checks also meet destroyed objects that
        // are still waiting for their frame to end.
        if (rng.range(0, 4) == 0) run(1);
        verify(step);
        // A fatal failure inside the lambda leaves only the lambda. Without this check the series
        // would go on and report the same fault at each later step.
        if (HasFatalFailure()) return;
    }
}

// ------------------------------------------------------------------ copies

TEST_F(CoreTest, InstantiateCopiesATreeAndRepointsInternalReferences) {
    // Lies outside the copied tree, so references to it must come through unchanged.
    GameObject& base = make("Base");
    GameObject& root = make("Root");
    root.setTag("Enemy");
    root.setLayer(3);
    root.transform().setPosition({1, 2, 3});
    root.transform().setEulerAngles({0, 90, 0});
    GameObject& child = make("Child", &root);
    child.transform().setLocalPosition({0, 0, 5});
    GameObject& tip = make("Tip", &child);
    tip.addComponent<Life>()->setEnabled(false);

    // The two parts refer to each other, one down the tree and one up. Whichever object is copied
    // first, one of them refers to something whose copy comes later.
    Part* rp = root.addComponent<Part>();
    Part* cp = child.addComponent<Part>();
    rp->damage = 25;
    rp->label = "boss";
    rp->target = Ref(&child);
    rp->outside = Ref(&base);
    rp->buddy = Ref(cp);
    // Holds one reference of each kind: inside the tree, outside it and empty.
    rp->list = {Ref<GameObject>(&tip), Ref<GameObject>(&base), Ref<GameObject>()};
    // These differ from the defaults of 0, so a copy that wrongly carried them over would show it.
    rp->heat = 7;
    rp->hits = 3;
    cp->target = Ref(&root);
    cp->buddy = Ref(rp);
    // Lets the originals finish their own start and then empties the journal, so that it holds the
    // copy's callbacks alone.
    run(1);
    journal().clear();

    GameObject& clone = world.instantiate(root);
    EXPECT_EQ(clone.name(), "Root(Clone)");
    // The child is dereferenced on the next line, so a missing one has to end the test here.
    ASSERT_EQ(clone.transform().childCount(), 1);
    GameObject& cchild = clone.transform().child(0)->gameObject();
    ASSERT_EQ(cchild.transform().childCount(), 1);
    GameObject& ctip = cchild.transform().child(0)->gameObject();
    EXPECT_EQ(cchild.name(), "Child");  // only the root is renamed
    EXPECT_EQ(ctip.name(), "Tip");
    EXPECT_NE(&cchild, &child);

    // Creation callbacks of the copy ran, root first, with the final name.
    // The disabled copy on Tip is created but not enabled.
    EXPECT_EQ(journal(), (Lines{"Root(Clone):onCreate", "Child:onCreate", "Tip:onCreate"}));

    // Object settings and placement.
    EXPECT_EQ(clone.tag(), "Enemy");
    EXPECT_EQ(clone.layer(), 3);
    expectVec(clone.transform().position(), {1, 2, 3});
    // Yaw 90 is far from the wrap at 360, but pitch and roll are compared as plain numbers and
    // must read just above 0, not just below 360.
    expectVec(clone.transform().eulerAngles(), {0, 90, 0});
    expectVec(cchild.transform().localPosition(), {0, 0, 5});
    // Only the local offset was set on the child. Its world position agrees with the original's
    // because the copied root has the same placement.
    expectVec(cchild.transform().position(), child.transform().position());

    // Configured fields copied, internal references re-pointed, outside ones kept; state not copied.
    Part* crp = clone.getComponent<Part>();
    Part* ccp = cchild.getComponent<Part>();
    ASSERT_TRUE(crp && ccp);
    EXPECT_EQ(crp->damage, 25);
    EXPECT_EQ(crp->label, "boss");
    EXPECT_EQ(crp->target.get(), &cchild);
    EXPECT_EQ(crp->outside.get(), &base);
    EXPECT_EQ(crp->buddy.get(), ccp);
    ASSERT_EQ(crp->list.size(), 3u);
    EXPECT_EQ(crp->list[0].get(), &ctip);
    EXPECT_EQ(crp->list[1].get(), &base);
    EXPECT_EQ(crp->list[2].get(), nullptr);
    EXPECT_EQ(crp->heat, 0);
    EXPECT_EQ(crp->hits, 0);
    EXPECT_EQ(ccp->target.get(), &clone);
    EXPECT_EQ(ccp->buddy.get(), crp);
    // The disabled component stays disabled in the copy.
    ASSERT_NE(ctip.getComponent<Life>(), nullptr);
    // Whether a component is enabled belongs to its settings, so the copy must not come up enabled
    // by default.
    EXPECT_FALSE(ctip.getComponent<Life>()->enabled());

    // The original is untouched.
    EXPECT_EQ(root.name(), "Root");
    EXPECT_EQ(rp->target.get(), &child);
    EXPECT_EQ(rp->buddy.get(), cp);
    EXPECT_EQ(rp->heat, 7);

    // The copy is in the indices.
    EXPECT_EQ(world.find("Root(Clone)"), &clone);
    EXPECT_EQ(world.find("Root(Clone)/Child/Tip"), &ctip);
    EXPECT_EQ(world.find("Root/Child"), &child);
    EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<GameObject*>{&root, &clone}));
    // Two parts on the original and two on the copy.
    EXPECT_EQ(world.findObjectsOfType<Part>().size(), 4u);

    // Destroying the original leaves the copy's references intact.
    world.destroyNow(root);
    EXPECT_EQ(crp->target.get(), &cchild);
    EXPECT_EQ(ccp->buddy.get(), crp);
}

TEST_F(CoreTest, InstantiateATemplateRunsOnlyTheCopies) {
    // A detached object belongs to the caller, not to the world, so no look-up should find it and
    // none of its callbacks should run while it is being put together.
    auto t = world.makeDetached("Explosion");
    Part* tp = t->addComponent<Part>();
    tp->damage = 50;
    auto spark = world.makeDetached("Spark");
    spark->transform().setParent(&t->transform(), false);
    spark->transform().setLocalPosition({0, 1, 0});
    tp->target = Ref(spark.get());
    std::vector<std::unique_ptr<GameObject>> all;
    // Moving the pointers hands over ownership and leaves the objects where they are in memory, so
    // the parent link and the reference to Spark set above stay good. Both local pointers are null
    // afterwards; use the returned reference instead.
    all.push_back(std::move(t));
    all.push_back(std::move(spark));
    GameObject& tmpl = world.keepTemplate(std::move(all), "Explosion");

    EXPECT_TRUE(tmpl.isTemplate());
    EXPECT_FALSE(tmpl.activeInHierarchy());
    EXPECT_EQ(tmpl.path(), "@Explosion");
    // A template is hidden more thoroughly than an inactive object: the component query below
    // finds nothing even when told to include inactive ones.
    EXPECT_EQ(world.find("Explosion"), nullptr);
    EXPECT_EQ(world.findObjectOfType<Part>(true), nullptr);
    run(2);
    EXPECT_TRUE(journal().empty()) << "a template never runs";

    // A half turn about Y leaves Spark's offset of (0, 1, 0) as it is, so in the first copy it
    // stands at (5, 1, 0).
    const kz::Quat rot = kz::quatFromEuler({0, 180, 0});
    GameObject& a = world.instantiate(tmpl, Vec3{5, 0, 0}, rot);
    GameObject& b = world.instantiate(tmpl, Vec3{-5, 0, 0}, rot);
    // One line for each copy, both with the same name. Spark has no component that would write to
    // the journal.
    EXPECT_EQ(journal(), (Lines{"Explosion(Clone):onCreate", "Explosion(Clone):onCreate"}));
    EXPECT_FALSE(a.isTemplate());
    EXPECT_TRUE(a.activeInHierarchy());
    Part* pa = a.getComponent<Part>();
    Part* pb = b.getComponent<Part>();
    expectVec(pa->seenAtCreate, {5, 0, 0});  // placed before its creation callbacks
    expectVec(pb->seenAtCreate, {-5, 0, 0});
    EXPECT_EQ(pa->damage, 50);
    // Each copy must aim at its own Spark, neither at the template's nor at the other copy's.
    EXPECT_EQ(pa->target.get(), &a.transform().child(0)->gameObject());
    EXPECT_EQ(pb->target.get(), &b.transform().child(0)->gameObject());
    EXPECT_NE(pa->target.get(), pb->target.get());
    expectVec(pa->target->transform().position(), {5, 1, 0});
    EXPECT_EQ(world.find("Explosion(Clone)/Spark"), &a.transform().child(0)->gameObject());
    // Two copies, two parts: the template's own part stays out of the count.
    EXPECT_EQ(world.findObjectsOfType<Part>().size(), 2u);
}

TEST_F(CoreTest, InstantiatePlacementAndActivation) {
    GameObject& parent = make("Parent");
    parent.transform().setPosition({100, 0, 0});
    GameObject& original = make("Original");
    original.transform().setPosition({1, 2, 3});
    original.addComponent<Part>();

    struct Case {
        const char* name;
        // The lambdas spell out their reference return type, because one deduced without it would
        // be a plain GameObject and not the object in the world.
        std::function<GameObject&()> copy;
        Vec3 world, local;
    };
    // The parent is only shifted, by 100 along X, so world and local differ by that alone: a kept
    // local 1 stands at 101 in the world, a kept world 1 becomes -99, and a given world 0 becomes
    // -100.
    const std::vector<Case> cases = {
        {"at the root, keeps the world placement", [&]() -> GameObject& { return world.instantiate(original); },
         {1, 2, 3}, {1, 2, 3}},
        {"under a parent, keeps the local placement",
         [&]() -> GameObject& { return world.instantiate(original, &parent.transform(), false); }, {101, 2, 3}, {1, 2, 3}},
        {"under a parent, world position stays",
         [&]() -> GameObject& { return world.instantiate(original, &parent.transform(), true); }, {1, 2, 3}, {-99, 2, 3}},
        {"at a given world position under a parent",
         [&]() -> GameObject& {
             return world.instantiate(original, Vec3{0, 0, 7}, kz::Quat{1, 0, 0, 0}, &parent.transform());
         },
         {0, 0, 7}, {-100, 0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& copy = c.copy();
        expectVec(copy.transform().position(), c.world);
        expectVec(copy.transform().localPosition(), c.local);
        // The creation callback must already see the final world position, so both the parent and
        // the placement have to be set before it runs.
        expectVec(copy.getComponent<Part>()->seenAtCreate, c.world);
    }

    // An inactive original gives an inactive copy that is created only when activated.
    original.setActive(false);
    // Drops the lines written by the four copies above, so that the next checks see only the
    // dormant one.
    journal().clear();
    GameObject& dormant = world.instantiate(original);
    EXPECT_FALSE(dormant.activeSelf());
    EXPECT_TRUE(journal().empty());
    // The callback was put off, not lost: the first activation runs it, once and under the copy's
    // own name.
    dormant.setActive(true);
    EXPECT_EQ(journal(), (Lines{"Original(Clone):onCreate"}));
}

}  // namespace
}  // namespace kztest
