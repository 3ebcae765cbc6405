// The reflection registry (fields in declaration order, operations with none or one argument,
// class-wide values, base classes) and named messages to an object and upwards.
#include "CoreTestSupport.h"

#include "platform/core/Check.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/Messages.h"

#include <limits>
#include <map>
#include <tuple>

namespace kztest {
namespace {

using kz::GameObject;
using kz::Json;
using kz::Ref;

// The main specimen of the reflection tests, with one field for each common kind, operations for
// each argument kind, and two statics. Most tests build one, drive it through its TypeInfo and
// then compare the C++ members directly.
struct Gun : kz::Component {
    float damage = 10;
    int ammo = 30;
    bool automatic = false;
    std::string label = "gun";
    kz::Vec3 offset{0, 0, 1};
    kz::Color tint;
    Ref<GameObject> target;
    // A reference to a component, unlike target, which refers to an object. Reading a reference
    // from JSON depends on this difference.
    Ref<Gun> buddy;
    std::vector<float> spread;
    float heat = 0;  // working state
    int shots = 0;

    // Statics outlive a test, so a test that counts on a starting value sets it first.
    static int fired;
    static float globalHeat;

    // Counts once for this gun and once for the class, so a test can see that an operation ran
    // exactly once on the right object.
    void Fire() {
        ++shots;
        ++fired;
    }
    void AddHeat(float h) { heat += h; }
    void SetAmmo(int a) { ammo = a; }
    void SetLabel(const std::string& s) { label = s; }
    void Arm(bool on) { automatic = on; }
    void Aim(GameObject* g) { target = kz::Ref(g); }

    // The order of these calls is the order of TypeInfo::fields, and the tests compare it position
    // by position. Entries made with state join the same list but are marked as not configured. A
    // new member needs a line here before reflection can see it.
    static void reflect(kz::TypeBuilder<Gun>& t) {
        t.field("damage", &Gun::damage)
            .field("ammo", &Gun::ammo)
            .field("automatic", &Gun::automatic)
            .field("label", &Gun::label)
            .field("offset", &Gun::offset)
            .field("tint", &Gun::tint)
            .field("target", &Gun::target)
            .field("buddy", &Gun::buddy)
            .field("spread", &Gun::spread)
            .state("heat", &Gun::heat)
            .state("shots", &Gun::shots)
            .op("Fire", &Gun::Fire)
            .op("AddHeat", &Gun::AddHeat)
            .op("SetAmmo", &Gun::SetAmmo)
            .op("SetLabel", &Gun::SetLabel)
            .op("Arm", &Gun::Arm)
            .op("Aim", &Gun::Aim)
            .classWide("fired", &Gun::fired)
            .classWide("globalHeat", &Gun::globalHeat);
    }
};
// These initial values are also the defaults that a new engine restores.
int Gun::fired = 0;
float Gun::globalHeat = 0;

// Names its base first, so the fields of Gun come before weight. Operations of Gun are found
// through this type too, but Brace is not found through Gun.
struct HeavyGun : Gun {
    float weight = 80;
    void Brace() {}
    static void reflect(kz::TypeBuilder<HeavyGun>& t) {
        t.base<Gun>().field("weight", &HeavyGun::weight).op("Brace", &HeavyGun::Brace);
    }
};

// Receivers of named messages.
struct Health : kz::Component {
    // A receiver whose operations write to the journal, for example "Ship:Health.ChangeHealth2".
    // The journal shows who received a message and in which order.
    float hp = 100;
    int pings = 0;
    void ChangeHealth2(float d) {
        hp -= d;
        note(gameObject().name(), "Health.ChangeHealth2");
    }
    // Takes no parameter, so it shows that a message sent with an argument still arrives.
    void Ping() {
        ++pings;
        note(gameObject().name(), "Health.Ping");
    }
    static void reflect(kz::TypeBuilder<Health>& t) {
        t.field("hp", &Health::hp).op("ChangeHealth2", &Health::ChangeHealth2).op("Ping", &Health::Ping);
    }
};
// Shares the operation name ChangeHealth2 with Health but no base that declares it. Messages are
// matched by registered name, so one message can reach both.
struct Shield : kz::Component {
    float absorbed = 0;
    void ChangeHealth2(float d) {
        absorbed += d;
        note(gameObject().name(), "Shield.ChangeHealth2");
    }
    static void reflect(kz::TypeBuilder<Shield>& t) { t.op("ChangeHealth2", &Shield::ChangeHealth2); }
};
// Registers no operations, so an object holding only this one receives no message.
struct Bystander : kz::Component {};

// Field shapes beyond single values, a field that sits behind a second base class, and hooks
// after field writes from a base and from the type itself.
enum class Mode : unsigned char { Idle, Patrol, Attack = 7 };
// A plain struct and not a component. The type of &Outpost::tagName is a pointer to a member of
// Tag, so the field builder has to accept members from a base other than the component one.
struct Tag {
    std::string tagName = "tag";
};
// Carries a bounded field and a hook of its own, so a derived type can show which hooks run for
// which field.
struct Post : kz::Component {
    float range = 5;
    int baseWrites = 0;
    static void reflect(kz::TypeBuilder<Post>& t) {
        // A write outside 0 to 100 is refused, and a refused write does not reach the hook.
        t.field("range", &Post::range, kz::FieldRange<float>{0, 100}).afterFieldWrites([](Post& p) { ++p.baseWrites; });
    }
};
struct Outpost : Tag, Post {
    // The map keeps its keys sorted, so ammo is dumped before fuel whatever order the JSON gave.
    std::map<std::string, int, std::less<>> stock;
    Mode mode = Mode::Idle;
    std::vector<Ref<Gun>> guns;
    int writes = 0;
    // Calling base first puts range at the front of the list. This hook counts next to the one in
    // Post and does not replace it.
    static void reflect(kz::TypeBuilder<Outpost>& t) {
        t.base<Post>()
            .field("tagName", &Outpost::tagName)
            .field("stock", &Outpost::stock)
            .field("mode", &Outpost::mode)
            .field("guns", &Outpost::guns)
            .afterFieldWrites([](Outpost& o) { ++o.writes; });
    }
};

// The name given here is the one used by registry().find and by error messages such as "has no Gun
// component". Renaming a type changes the strings the tests compare.
KZ_REGISTER_COMPONENT(Gun);
KZ_REGISTER_COMPONENT(HeavyGun);
KZ_REGISTER_COMPONENT(Health);
KZ_REGISTER_COMPONENT(Shield);
KZ_REGISTER_COMPONENT(Bystander);
KZ_REGISTER_COMPONENT(Post);
KZ_REGISTER_COMPONENT(Outpost);

// Reduces a type to its field names, so a whole order can be compared at once.
std::vector<std::string> fieldNames(const kz::TypeInfo& t) {
    std::vector<std::string> out;
    for (auto& f : t.fields) out.push_back(f.name);
    return out;
}

// ------------------------------------------------------------------ registry

TEST(Reflection, TypesListFieldsInDeclarationOrderWithKindsAndRoles) {
    const kz::TypeInfo* t = kz::registry().find("Gun");
    ASSERT_NE(t, nullptr);
    // Pointers are compared, so both lookups must lead to the same entry and not to equal copies.
    EXPECT_EQ(t, kz::registry().of<Gun>());
    EXPECT_EQ(t->name, "Gun");
    EXPECT_EQ(kz::registry().find("NoSuchType"), nullptr);

    struct F {
        const char* name;
        const char* kind;
        bool configured;
    };
    const std::vector<F> expected = {{"damage", "float", true},   {"ammo", "int", true},
                                     {"automatic", "bool", true}, {"label", "string", true},
                                     {"offset", "vec3", true},    {"tint", "color", true},
                                     {"target", "object", true},  {"buddy", "component", true},
                                     {"spread", "list of float", true}, {"heat", "float", false},
                                     {"shots", "int", false}};
    // Stops the test when the lengths differ, because the loop below indexes both lists.
    ASSERT_EQ(t->fields.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(t->fields[i].name, expected[i].name);
        EXPECT_EQ(t->fields[i].kind, expected[i].kind);
        EXPECT_EQ(t->fields[i].configured, expected[i].configured);
    }
    // heat is the tenth field, index 9. Comparing addresses shows that field returns the stored
    // entry itself.
    EXPECT_EQ(t->field("heat"), &t->fields[9]);
    EXPECT_EQ(t->field("nope"), nullptr);

    // Operations: name, number of arguments and argument kind.
    std::vector<std::tuple<std::string, int, std::string>> ops;
    // Operations are flattened into tuples so that one comparison covers order, argument count and
    // kind. Without an argument the kind is empty.
    for (auto& o : t->ops) ops.emplace_back(o.name, o.arity, o.argKind);
    EXPECT_EQ(ops, (std::vector<std::tuple<std::string, int, std::string>>{{"Fire", 0, ""},
                                                                           {"AddHeat", 1, "float"},
                                                                           {"SetAmmo", 1, "int"},
                                                                           {"SetLabel", 1, "string"},
                                                                           {"Arm", 1, "bool"},
                                                                           {"Aim", 1, "object"}}));

    // A registered base class comes first.
    const kz::TypeInfo* h = kz::registry().of<HeavyGun>();
    ASSERT_NE(h, nullptr);
    std::vector<std::string> names = fieldNames(*t);
    names.push_back("weight");
    EXPECT_EQ(fieldNames(*h), names);
    EXPECT_NE(h->op("Fire"), nullptr);
    EXPECT_NE(h->op("Brace"), nullptr);
    EXPECT_EQ(t->op("Brace"), nullptr);

    // The factory makes a fresh component with the constructor defaults.
    auto made = t->create();
    // The dynamic_cast proves the real type of what the factory made, and the static_cast below
    // relies on it.
    ASSERT_NE(dynamic_cast<Gun*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<Gun*>(made.get())->ammo, 30);

    // The registry notices which callbacks a type overrides.
    using kz::Callback, kz::callbackBit;
    // The masks are compared for equality, so a callback noted without being overridden fails just
    // as a missed one does. Gun overrides none and has 0.
    EXPECT_EQ(kz::registry().of<Rec>()->callbacks, callbackBit(Callback::Frame) | callbackBit(Callback::PhysicsStep) |
                                                       callbackBit(Callback::AfterFrame) | callbackBit(Callback::Overlay));
    EXPECT_EQ(kz::registry().of<Life>()->callbacks, callbackBit(Callback::Frame) | callbackBit(Callback::AfterFrame));
    EXPECT_EQ(t->callbacks, 0u);
}

// Goes from reading to writing to references on one gun. The rows of the table build on each
// other, so their order matters for the values checked afterwards.
TEST_F(CoreTest, FieldsReadAndWriteJsonWithClearErrors) {
    GameObject& go = make("Turret");
    Gun* g = go.addComponent<Gun>();
    GameObject& other = make("Other");
    const kz::TypeInfo& t = g->type();

    // Reads, as the state dump shows them.
    g->heat = 2.5f;
    g->target = Ref(&other);
    g->spread = {1, 2};
    Json dump = Json::object();
    // Each field turns itself into JSON through get. An object reference is written as its name,
    // an empty one as null, and a whole float keeps its decimal point, as in 10.0.
    for (auto& f : t.fields) dump[f.name] = f.get(*g);
    EXPECT_EQ(dump.dump(),
              R"({"damage":10.0,"ammo":30,"automatic":false,"label":"gun","offset":[0.0,0.0,1.0],)"
              R"("tint":[1.0,1.0,1.0,1.0],"target":"Other","buddy":null,"spread":[1.0,2.0],"heat":2.5,"shots":0})");

    struct Case {
        const char* field;
        Json value;
        bool ok;
        const char* error;  // fragment
    };
    // Rows run in order on the same gun, and the last accepted value of a field stays: damage goes
    // to 12.5 and then to 3. Numbers are not turned into booleans, and 1LL << 40 is an integer but
    // does not fit an int.
    const std::vector<Case> cases = {
        {"damage", 12.5, true, ""},
        {"damage", 3, true, ""},  // an integer is a number
        {"damage", "fast", false, "expected a number, got a string"},
        {"ammo", 7, true, ""},
        {"ammo", 7.5, false, "expected an integer, got a number"},
        {"ammo", 1LL << 40, false, "is out of range"},
        {"automatic", true, true, ""},
        {"automatic", 1, false, "expected true or false, got an integer"},
        {"label", "heavy", true, ""},
        {"label", Json::array(), false, "expected a string, got a list"},
        {"offset", Json::array({1, 2, 3}), true, ""},
        {"offset", Json::array({1, 2}), false, "expected a list of 3 numbers"},
        {"offset", Json::array({5, "x", 7}), false, "expected a list of 3 numbers, got a string"},
        {"tint", "#FF000080", true, ""},
        {"tint", "red", false, "expected a colour"},
        {"spread", Json::array({0.5, 0.25}), true, ""},
        {"spread", Json::array({0.5, "x"}), false, "item 1: expected a number, got a string"},
        {"target", nullptr, true, ""},
        {"target", "#3", false, "object references cannot be set here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.field << " = " << c.value.dump());
        const kz::FieldInfo* f = t.field(c.field);
        ASSERT_NE(f, nullptr);
        // Taken through get, so the check for an unchanged field works for any kind. It matters
        // most for lists: [0.5, "x"] fails at its second item and must not leave the first one
        // behind.
        Json before = f->get(*g);
        // This context has no resolver, which is why "#3" is refused while null is still accepted
        // for a reference.
        kz::LoadContext ctx;
        std::string err;
        EXPECT_EQ(f->set(*g, c.value, ctx, err), c.ok) << err;
        if (c.ok) {
            EXPECT_TRUE(err.empty());
        } else {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
            EXPECT_EQ(f->get(*g), before) << "a failed set leaves the field as it was";
        }
    }
    EXPECT_EQ(g->damage, 3.f);
    EXPECT_EQ(g->ammo, 7);
    EXPECT_TRUE(g->automatic);
    EXPECT_EQ(g->label, "heavy");
    EXPECT_EQ(g->offset, kz::Vec3(1, 2, 3));
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(g->tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(g->tint.r, 1.f);
    EXPECT_EQ(g->spread, (std::vector<float>{0.5f, 0.25f}));
    // The field referred to Other before the table ran; the null row emptied it.
    EXPECT_FALSE(g->target);

    // References resolve through the load context; a component reference takes the first of its type.
    GameObject& holder = make("Holder");
    Gun* hg = holder.addComponent<Gun>();
    kz::LoadContext ctx;
    // A resolver returns the object, or null with the reason in e. That reason reaches the caller
    // of set unchanged, as the "#ghost" case shows.
    ctx.resolveObject = [&](std::string_view ref, std::string& e) -> GameObject* {
        if (ref == "#holder") return &holder;
        if (ref == "#other") return &other;
        e = "unknown reference \"" + std::string(ref) + "\"";
        return nullptr;
    };
    std::string err;
    EXPECT_TRUE(t.field("target")->set(*g, "#other", ctx, err));
    EXPECT_EQ(g->target.get(), &other);
    // The reference names an object, and the field takes the Gun found on it. An object without
    // one is an error that names the type.
    EXPECT_TRUE(t.field("buddy")->set(*g, "#holder", ctx, err));
    EXPECT_EQ(g->buddy.get(), hg);
    EXPECT_FALSE(t.field("buddy")->set(*g, "#other", ctx, err));
    EXPECT_EQ(err, "object \"#other\" has no Gun component");
    EXPECT_FALSE(t.field("target")->set(*g, "#ghost", ctx, err));
    EXPECT_EQ(err, "unknown reference \"#ghost\"");
    // The field still refers to the gun on Holder although "#other" was refused after it. A
    // component reference reads as the name of its object.
    EXPECT_EQ(t.field("buddy")->get(*g), "Holder");
}

// Writes each kind of field on an Outpost, counts the hooks as it goes, and then copies the object
// to see what a copy carries over.
TEST_F(CoreTest, ListsMapsEnumsAndBoundedNumbersReadCopyAndKeepTheirValueOnAFault) {
    GameObject& post = make("Post");
    // Armoury is a child of Post, so the reference to its gun lies inside the tree that is copied
    // below.
    GameObject& armoury = make("Armoury", &post);
    Gun* gun = armoury.addComponent<Gun>();
    Outpost* o = post.addComponent<Outpost>();
    const kz::TypeInfo& t = o->type();
    EXPECT_EQ(fieldNames(t), (std::vector<std::string>{"range", "tagName", "stock", "mode", "guns"}));
    EXPECT_EQ(t.field("stock")->kind, "map of int");
    EXPECT_EQ(t.field("guns")->kind, "list of component");
    EXPECT_EQ(t.field("mode")->kind, "enum");

    kz::LoadContext ctx;
    ctx.resolveObject = [&](std::string_view ref, std::string& e) -> GameObject* {
        if (ref == "#armoury") return &armoury;
        if (ref == "#post") return &post;
        e = "unknown reference \"" + std::string(ref) + "\"";
        return nullptr;
    };
    struct Case {
        const char* field;
        const char* json;
        bool ok;
        const char* error;  // fragment
    };
    // The values are JSON text, parsed row by row. Faults inside a list or map name the item or
    // key, so "lots" is reported under "food". A null item in a list of references is allowed and
    // stays as an empty reference.
    const std::vector<Case> cases = {
        {"range", "40", true, ""},
        {"range", "100.5", false, "100.5 is outside 0.0 .. 100.0"},
        {"range", "-1", false, "-1.0 is outside"},
        {"tagName", "\"north\"", true, ""},
        {"stock", R"({"fuel": 3, "ammo": 12})", true, ""},
        {"stock", R"({"fuel": 1, "food": "lots"})", false, "\"food\": expected an integer, got a string"},
        {"stock", "[1]", false, "expected an object of named values, got a list"},
        {"mode", "7", true, ""},
        {"mode", "\"Attack\"", false, "expected an integer, got a string"},
        {"guns", R"(["#armoury", null])", true, ""},
        {"guns", R"(["#armoury", "#post"])", false, "item 1: object \"#post\" has no Gun component"},
        {"guns", R"(["#nowhere"])", false, "item 0: unknown reference \"#nowhere\""},
    };
    // Counts the writes taken so far. Five rows are accepted, one for each field, so the hook of
    // Outpost ends at 5.
    int accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.field << " = " << c.json);
        const kz::FieldInfo* f = t.field(c.field);
        ASSERT_NE(f, nullptr);
        const Json before = f->get(*o);
        std::string err;
        EXPECT_EQ(f->set(*o, Json::parse(c.json), ctx, err), c.ok) << err;
        if (c.ok) {
            ++accepted;
        } else {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
            EXPECT_EQ(f->get(*o), before) << "a failed set leaves the field as it was";
        }
        // The type's hook runs after each write taken, of its base's fields too.
        EXPECT_EQ(o->writes, accepted);
    }
    // Only range belongs to Post, and one of its three writes was accepted. Writes to the fields
    // of Outpost do not reach this hook.
    EXPECT_EQ(o->baseWrites, 1) << "the base's hook runs for the base's own field, once it was taken";
    EXPECT_EQ(o->range, 40.f);
    EXPECT_EQ(o->tagName, "north");
    // The refused map held fuel 1 before its faulty entry; fuel is still 3, so a map is replaced
    // whole or not at all.
    EXPECT_EQ(o->stock, (std::map<std::string, int, std::less<>>{{"ammo", 12}, {"fuel", 3}}));
    EXPECT_EQ(o->mode, Mode::Attack);
    ASSERT_EQ(o->guns.size(), 2u);
    EXPECT_EQ(o->guns[0].get(), gun);
    EXPECT_FALSE(o->guns[1]);
    Json dump = Json::object();
    for (auto& f : t.fields) dump[f.name] = f.get(*o);
    // A reference to a child reads as its path from the root, hence "Post/Armoury". The enum reads
    // as its number.
    EXPECT_EQ(dump.dump(), R"({"range":40.0,"tagName":"north","stock":{"ammo":12,"fuel":3},"mode":7,)"
                           R"("guns":["Post/Armoury",null]})");

    // A copy takes every configured field; references into the copied tree follow the copy.
    GameObject& copy = world.instantiate(post);
    Outpost* c = copy.getComponent<Outpost>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tagName, "north");
    EXPECT_EQ(c->stock, o->stock);
    EXPECT_EQ(c->mode, Mode::Attack);
    EXPECT_EQ(c->range, 40.f);
    ASSERT_EQ(c->guns.size(), 2u);
    // Finds the gun of the copied child by walking the copy itself. at(0) throws if the child was
    // not copied.
    Gun* copiedGun = copy.transform().children().at(0)->gameObject().getComponent<Gun>();
    ASSERT_NE(copiedGun, nullptr);
    // The reference must lead to the copied gun. If it still led to the original, two objects
    // would share one gun.
    EXPECT_EQ(c->guns[0].get(), copiedGun);
    EXPECT_FALSE(c->guns[1]);
}

// Each row calls one operation by name, and the totals afterwards show that refused calls did not
// run.
TEST_F(CoreTest, OperationsCallWithNoneOrOneArgumentAndReportWrongKinds) {
    GameObject& go = make("Turret");
    GameObject& aim = make("AimHere");
    Gun* g = go.addComponent<Gun>();
    // The count is shared by the class and may hold calls from other tests; the check for exactly
    // 1 needs it to start at 0.
    Gun::fired = 0;

    struct Case {
        const char* op;
        kz::Arg arg;
        bool ok;
        const char* error;
    };
    // int and float serve each other, but neither serves a bool, a string or an object. A missing
    // argument and one too many are both errors.
    const std::vector<Case> cases = {
        {"Fire", {}, true, ""},
        {"AddHeat", 1.5f, true, ""},
        {"AddHeat", 2, true, ""},  // an int serves a float
        {"SetAmmo", 12, true, ""},
        {"SetAmmo", 3.9f, true, ""},  // a float serves an int, truncated
        {"SetLabel", std::string("x"), true, ""},
        {"Arm", true, true, ""},
        {"Aim", &aim, true, ""},
        {"Fire", 1, false, "operation \"Fire\" takes no argument"},
        {"AddHeat", {}, false, "operation \"AddHeat\" needs a float argument"},
        {"AddHeat", std::string("hot"), false, "operation \"AddHeat\" wants a float argument, got string \"hot\""},
        {"SetLabel", 5, false, "operation \"SetLabel\" wants a string argument, got int 5"},
        {"Arm", 1, false, "operation \"Arm\" wants a bool argument, got int 1"},
        {"Aim", 1.f, false, "operation \"Aim\" wants a object argument, got float 1.000000"},
        {"Reload", {}, false, "Gun has no operation \"Reload\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.op << "(" << kz::describe(c.arg) << ")");
        std::string err;
        EXPECT_EQ(kz::callOperation(*g, c.op, c.arg, err), c.ok);
        // Compared whole and not as a fragment, so a successful call must also leave the message
        // empty.
        EXPECT_EQ(err, c.error);
    }
    // Fire appears twice, but the call with an argument was refused.
    EXPECT_EQ(g->shots, 1);
    EXPECT_EQ(Gun::fired, 1);
    // The two accepted calls add 1.5 and 2; the refused ones add nothing.
    EXPECT_FLOAT_EQ(g->heat, 3.5f);
    // 12 was set first, then 3.9 was cut down to 3.
    EXPECT_EQ(g->ammo, 3);
    EXPECT_EQ(g->label, "x");
    EXPECT_TRUE(g->automatic);
    EXPECT_EQ(g->target.get(), &aim);
}

// Reads and writes go through the registry entry and are then checked on the static itself. No
// object of the type is needed.
TEST(Reflection, ClassWideValuesReadAndWriteTheStatics) {
    const kz::TypeInfo* t = kz::registry().of<Gun>();
    ASSERT_EQ(t->classValues.size(), 2u);
    EXPECT_EQ(t->classValues[0].name, "fired");
    EXPECT_EQ(t->classValues[1].name, "globalHeat");
    Gun::fired = 4;
    EXPECT_EQ(t->classValues[0].get(), 4);
    std::string err;
    EXPECT_TRUE(t->classValues[0].set(9, err));
    EXPECT_EQ(Gun::fired, 9);
    EXPECT_FALSE(t->classValues[0].set("many", err));
    EXPECT_EQ(err, "expected an integer, got a string");
    // The refused text left the 9 from the write before it.
    EXPECT_EQ(Gun::fired, 9);
    EXPECT_TRUE(t->classValues[1].set(0.5, err));
    EXPECT_EQ(Gun::globalHeat, 0.5f);
    // JSON has no way to write NaN, so the value has to be replaced when it is read.
    Gun::globalHeat = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(t->classValues[1].get().is_null()) << "a non-finite value dumps as null, not as invalid JSON";
    // The static outlives this test, so the NaN is cleared.
    Gun::globalHeat = 0;
}

// Code of another subsystem reaches a class-wide value by its type's and its own registered
// names, as the C++ type it is: a wrong name or type is a fault naming it (fatal in tests).
TEST(Reflection, ClassWideValuesAreReachedByNameAsTheirOwnType) {
    // The result is the address of the static, so writing through it changes the value for the
    // whole class.
    int* fired = kz::registry().classValue<int>("Gun", "fired");
    ASSERT_EQ(fired, &Gun::fired);
    *fired = 3;
    EXPECT_EQ(Gun::fired, 3);
    Gun::fired = 0;
    EXPECT_EQ(kz::registry().classValue<float>("Gun", "globalHeat"), &Gun::globalHeat);
    // A death test runs its statement in a child process and matches the message as a regular
    // expression, so the failed check does not end this test.
    EXPECT_DEATH(kz::registry().classValue<float>("Gun", "fired"), "Gun.fired is of type int, not float");
    // shots is registered as state of each gun, so it cannot be reached as a class-wide value.
    EXPECT_DEATH(kz::registry().classValue<int>("Gun", "shots"), "Gun has no class-wide value \"shots\"");
    EXPECT_DEATH(kz::registry().classValue<int>("Cannon", "fired"), "no component type \"Cannon\"");
}

// Class-wide values start each engine from their defaults (what they held when the type was
// registered), however the last run left them; an engine made inside a running one leaves the
// running game's values alone.
TEST(Reflection, ClassWideValuesStartEachEngineFromTheirDefaults) {
    {
        kz::Engine first;
        Gun::fired = 7;
        Gun::globalHeat = 2.5f;
        {
            // Made while the first engine still runs, so it must not reset the values that engine
            // is using.
            kz::Engine inner;
            EXPECT_EQ(Gun::fired, 7);
        }
        EXPECT_EQ(Gun::globalHeat, 2.5f);
    }
    // The first engine is gone by now, so this one starts alone and resets fired from 7 and
    // globalHeat from 2.5 to 0.
    kz::Engine next;
    EXPECT_EQ(Gun::fired, 0);
    EXPECT_EQ(Gun::globalHeat, 0.f);
}

// Registration: a type is registered once, from its own source file. A type nobody registered
// is a fault that names it (fatal in tests; in Release it is registered under its readable
// name so the game goes on); two types under one name are refused.
struct Forgotten : kz::Component {};
// Neither twin is registered at file level. The test below declares both under one name while
// failed checks are not fatal.
struct Twin1 : kz::Component {};
struct Twin2 : kz::Component {};

TEST(Reflection, AnUnregisteredTypeOrAReusedNameIsAFaultNamingTheType) {
    kz::Engine e;
    GameObject& go = e.world().create("Holder");
    // The expected text is a regular expression, so the parentheses are escaped. The call happens
    // in a child process and leaves no Forgotten registered here, which the second half of the
    // test needs.
    EXPECT_DEATH(go.addComponent<Forgotten>(),
                 "component type kztest::\\(anonymous namespace\\)::Forgotten is not registered: its source file needs "
                 "KZ_REGISTER_COMPONENT\\(Forgotten\\)");

    // The switch holds beyond this block, and the death tests depend on fatal checks, so it is
    // turned back on at the end. With it off, the same fault is logged and the call goes on.
    kz::setChecksFatal(false);
    {
        kz::log::Capture log;
        Forgotten* f = go.addComponent<Forgotten>();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(log.contains(kz::LogLevel::Error, "Forgotten is not registered"));
        // Without a registered name, the type gets its full C++ name, namespaces included.
        EXPECT_EQ(f->type().name, "kztest::(anonymous namespace)::Forgotten");
        // Two types under one name: the second is refused, with both named.
        log.clear();
        kz::declareComponent<Twin1>("Twin");
        kz::declareComponent<Twin2>("Twin");
        // Called for its effect: it lets the registry take in the two declarations before the log
        // is read.
        kz::registry();
        EXPECT_TRUE(log.contains(kz::LogLevel::Error, "two component types are registered as \"Twin\""));
        ASSERT_NE(kz::registry().find("Twin"), nullptr);
        // The first declaration keeps the name, and the second type ends up with no entry at all.
        EXPECT_EQ(kz::registry().find("Twin")->cppType, std::type_index(typeid(Twin1)));
        EXPECT_EQ(kz::registry().of<Twin2>(), nullptr);
    }
    kz::setChecksFatal(true);
}

// ------------------------------------------------------------------ messages

TEST_F(CoreTest, SendMessageReachesEveryReceiverOfTheObjectAndNeedsNone) {
    // Health is added before Shield, and the expected journal lines follow that order.
    GameObject& ship = make("Ship");
    Health* h = ship.addComponent<Health>();
    Shield* s = ship.addComponent<Shield>();
    ship.addComponent<Bystander>();
    GameObject& rock = make("Rock");
    rock.addComponent<Bystander>();

    struct Case {
        const char* name;
        GameObject* target;
        const char* op;
        kz::Arg arg;
        int received;
        Lines calls;
        const char* error;  // logged, or "" for none
    };
    // The return value counts receivers that ran the operation, so a wrong or missing argument
    // gives 0 and an error for each receiver. The rows share one ship, and the totals after the
    // loop depend on them.
    const std::vector<Case> cases = {
        {"two receivers, in component order", &ship, "ChangeHealth2", 5.f, 2,
         {"Ship:Health.ChangeHealth2", "Ship:Shield.ChangeHealth2"}, ""},
        {"an int argument serves a float operation", &ship, "ChangeHealth2", 1, 2,
         {"Ship:Health.ChangeHealth2", "Ship:Shield.ChangeHealth2"}, ""},
        {"a receiver without a parameter ignores the argument", &ship, "Ping", 3.f, 1, {"Ship:Health.Ping"}, ""},
        {"no receiver is fine", &rock, "ChangeHealth2", 5.f, 0, {}, ""},
        {"an unknown operation is fine", &ship, "Explode", {}, 0, {}, ""},
        {"a wrong argument kind is an error, the others still receive", &ship, "ChangeHealth2",
         std::string("lots"), 0, {},
         "Message ChangeHealth2 to Health on \"Ship\" failed: operation \"ChangeHealth2\" wants a float argument, "
         "got string \"lots\""},
        {"a missing argument is an error", &ship, "ChangeHealth2", {}, 0, {},
         "Message ChangeHealth2 to Shield on \"Ship\" failed: operation \"ChangeHealth2\" needs a float argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal().clear();
        kz::log::Capture cap;
        EXPECT_EQ(kz::sendMessage(*c.target, c.op, c.arg), c.received);
        EXPECT_EQ(journal(), c.calls);
        // An empty expectation demands an empty log, so an absent receiver or an unknown operation
        // must not even warn.
        if (*c.error)
            EXPECT_TRUE(cap.contains(kz::LogLevel::Error, c.error));
        else
            EXPECT_TRUE(cap.lines().empty());
    }
    // The accepted rows send 5 and then 1: 100 - 6 leaves 94 here and 6 in the shield. The rows
    // with faulty arguments change neither.
    EXPECT_FLOAT_EQ(h->hp, 94);
    EXPECT_FLOAT_EQ(s->absorbed, 6);
    EXPECT_EQ(h->pings, 1);

    // An inactive object receives nothing.
    ship.setActive(false);
    EXPECT_EQ(kz::sendMessage(ship, "Ping"), 0);
    ship.setActive(true);
    // The component form sends to its own object.
    journal().clear();
    // rock has no receiver for this, so the single journal line below must come from the ship.
    rock.getComponent<Bystander>()->sendMessage("Ping");
    h->sendMessage("Ping");
    EXPECT_EQ(journal(), (Lines{"Ship:Health.Ping"}));
}

// The middle object has no receiver, which shows that the walk passes over it and still reaches
// the root.
TEST_F(CoreTest, SendMessageUpwardsWalksFromTheObjectToTheRoot) {
    GameObject& root = make("Root");
    root.addComponent<Health>();
    GameObject& mid = make("Mid", &root);
    mid.addComponent<Bystander>();
    GameObject& leaf = make("Leaf", &mid);
    leaf.addComponent<Shield>();
    leaf.addComponent<Health>();

    struct Case {
        GameObject* from;
        const char* op;
        int received;
        Lines calls;
    };
    // Within an object the components receive in the order they were added, and then the parent
    // follows. On Leaf the Shield was added first and so comes before Health.
    const std::vector<Case> cases = {
        {&leaf, "ChangeHealth2", 3, {"Leaf:Shield.ChangeHealth2", "Leaf:Health.ChangeHealth2", "Root:Health.ChangeHealth2"}},
        {&mid, "ChangeHealth2", 1, {"Root:Health.ChangeHealth2"}},
        {&root, "ChangeHealth2", 1, {"Root:Health.ChangeHealth2"}},
        {&leaf, "Nobody", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from->name() << " " << c.op);
        journal().clear();
        kz::log::Capture cap;
        EXPECT_EQ(kz::sendMessageUpwards(*c.from, c.op, 2.f), c.received);
        EXPECT_EQ(journal(), c.calls);
        EXPECT_TRUE(cap.lines().empty());
    }
    journal().clear();
    // The component form starts at the component's own object. Shield has no Ping itself, but
    // Health on the same object receives it.
    leaf.getComponent<Shield>()->sendMessageUpwards("Ping");
    EXPECT_EQ(journal(), (Lines{"Leaf:Health.Ping", "Root:Health.Ping"}));
}

// Delivery has to cope with the component list changing while it runs. A destroyed receiver must
// be neither called nor counted.
TEST_F(CoreTest, AReceiverMayDestroyTheNextReceiver) {
    struct Killer : kz::Component {
        void Hit() {
            note("Ship", "Killer.Hit");
            // destroyNow acts at once, in the middle of the delivery. The lookup by Health finds
            // the Victim because it derives from Health.
            gameObject().world().destroyNow(*gameObject().getComponent<Health>());
        }
        static void reflect(kz::TypeBuilder<Killer>& t) { t.op("Hit", &Killer::Hit); }
    };
    // The type is local to this test, so it is added to the registry directly and not by the macro
    // at file level.
    kz::registry().add<Killer>("Killer");
    struct Victim : Health {
        void Hit() { note("Ship", "Victim.Hit"); }
        // Does not name Health as its base, so Hit is the one operation registered for this type.
        static void reflect(kz::TypeBuilder<Victim>& t) { t.op("Hit", &Victim::Hit); }
    };
    kz::registry().add<Victim>("Victim");
    GameObject& ship = make("Ship");
    // Added first so that it receives first. In the other order the Victim would have handled the
    // message before it was destroyed.
    ship.addComponent<Killer>();
    ship.addComponent<Victim>();
    EXPECT_EQ(kz::sendMessage(ship, "Hit"), 1);
    EXPECT_EQ(journal(), (Lines{"Ship:Killer.Hit"}));
}

}  // namespace
}  // namespace kztest
