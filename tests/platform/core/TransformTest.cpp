// Transforms: the world's conventions (Y up, +Z forward, left-handed; Euler degrees applied Z,
// then X, then Y; read back in 0..360), local and world values through parents, re-parenting,
// and rejection of values that are not numbers.
#include "CoreTestSupport.h"

#include <cmath>
#include <limits>

namespace kztest {
namespace {

using kz::GameObject;
using kz::Quat;
using kz::Vec3;

// A single NaN or infinite component is enough to spoil a whole vector or quaternion, so the
// rejection cases further down put these values in one component and leave the others ordinary.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

::testing::AssertionResult near(const Vec3& got, const Vec3& want, float tol = 1e-4f) {
    // The tolerance bounds the length of the difference, not each component. A NaN anywhere makes
    // the length NaN and the comparison false, so a broken vector fails here instead of slipping
    // through. A tolerance of 0 demands exact equality.
    if (glm::length(got - want) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}
// Same angle modulo 360.
float angleGap(float a, float b) { return std::abs(std::remainder(a - b, 360.f)); }
::testing::AssertionResult sameAngles(const Vec3& got, const Vec3& want, float tol = 0.05f) {
    for (int i = 0; i < 3; ++i) {
        // The range is half open: 0 passes and 360 fails. The test is written as a negated
        // "inside" so that NaN, for which both comparisons are false, is reported too.
        if (!(got[i] >= 0 && got[i] < 360))
            return ::testing::AssertionFailure() << "component " << i << " = " << got[i] << " is outside 0..360";
        // Angles either side of the wrap count as close: 359.98 against 0 has a remainder of
        // -0.02, a gap of 0.02, and passes at the default tolerance of 0.05.
        if (angleGap(got[i], want[i]) > tol)
            return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                                 << want.x << ", " << want.y << ", " << want.z << ")";
    }
    return ::testing::AssertionSuccess();
}
::testing::AssertionResult sameRotation(const Quat& a, const Quat& b) {
    // A quaternion and its negation describe the same rotation, so the dot product of two equal
    // unit rotations may be 1 or -1. The inner abs accepts both signs.
    if (std::abs(std::abs(glm::dot(a, b)) - 1) < 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ (dot " << glm::dot(a, b) << ")";
}

// Each case sets three angles and reads back the three axes, because one axis alone would leave
// the turn about it unchecked.
TEST_F(CoreTest, EulerAnglesApplyZThenXThenYWithYUpAndZForward) {
    struct Case {
        Vec3 euler, forward, up, right;
    };
    // The cases with two angles pin the order. For {90, 90, 0}, pitch takes forward from (0, 0, 1)
    // to (0, -1, 0), and yaw about Y leaves it there; up goes to (0, 0, 1) and then to (1, 0, 0).
    // With yaw first, forward would go to (1, 0, 0) and a pitch about X would no longer move it.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // positive yaw turns to the right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},   // positive pitch puts the nose down
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // positive roll lifts the right wing
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, // pitch before yaw
        {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   // roll before yaw
        {{90, 0, 90}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}, // roll before pitch
        {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}}, // "behind" is -Z
    };
    GameObject& go = make("G");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        // One object serves every case, since setting Euler angles replaces the rotation and
        // carries nothing over from the previous case.
        go.transform().setEulerAngles(c.euler);
        EXPECT_TRUE(near(go.transform().forward(), c.forward));
        EXPECT_TRUE(near(go.transform().up(), c.up));
        EXPECT_TRUE(near(go.transform().right(), c.right));
        // Ties the setter to the free conversion function, so that the two cannot drift to
        // different conventions.
        EXPECT_TRUE(sameRotation(go.transform().rotation(), kz::quatFromEuler(c.euler)));
    }
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vec3 set, read;
    };
    // Many triples describe one rotation, and this table fixes which is returned. Pitch comes back
    // in 0..90 or 270..360, so {100, 0, 0} becomes {80, 180, 180}: the half turns of yaw and roll
    // make up for the pitch being mirrored about the vertical.
    const std::vector<Case> cases = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{370, 400, 720}, {10, 40, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{100, 0, 0}, {80, 180, 180}},  // pitch past the vertical reads back as yaw and roll of 180
        {{-100, 0, 0}, {280, 180, 180}},
        {{180, 0, 0}, {0, 180, 180}},
        {{90, 45, 0}, {90, 45, 0}},  // straight down: yaw and roll share an axis, all in yaw
        {{270, 30, 0}, {270, 30, 0}},
        {{0, 0, -0.00001f}, {0, 0, 0}},
        {{45, 135, 225}, {45, 135, 225}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "set " << c.set.x << "," << c.set.y << "," << c.set.z);
        Quat q = kz::quatFromEuler(c.set);
        Vec3 back = kz::eulerFromQuat(q);
        EXPECT_TRUE(sameAngles(back, c.read));
        // The angles read back may differ from those set, so converting them again is what proves
        // that they still mean the same rotation.
        EXPECT_TRUE(sameRotation(kz::quatFromEuler(back), q));
    }
    // Round trips over a grid away from the vertical give the same angles back.
    for (float x = -80; x <= 80; x += 40)
        for (float y = 0; y < 360; y += 45)
            for (float z = 0; z < 360; z += 60) {
                // Pitch stays within 80 degrees of level, where yaw and roll can be told apart,
                // which allows a tighter tolerance than the default. The wanted x may be negative:
                // the comparison is modulo 360, so -80 matches a reading of 280.
                Vec3 back = kz::eulerFromQuat(kz::quatFromEuler({x, y, z}));
                EXPECT_TRUE(sameAngles(back, {x, y, z}, 1e-2f)) << x << "," << y << "," << z;
            }
    // A value below zero gains a full turn, a whole number of turns gives 0 and not 360, and a
    // value already in range is unchanged.
    EXPECT_FLOAT_EQ(kz::wrap360(-90), 270);
    EXPECT_FLOAT_EQ(kz::wrap360(720), 0);
    EXPECT_FLOAT_EQ(kz::wrap360(359.5f), 359.5f);
}

TEST_F(CoreTest, LocalAndWorldValuesFollowTheParents) {
    GameObject& parent = make("Parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    GameObject& child = make("Child", &parent);
    child.transform().setLocalPosition({0, 0, 1});
    kz::Transform& c = child.transform();

    // The parent's scale applies first, then its rotation, then its position: (0, 0, 1) doubles to
    // (0, 0, 2), yaw 90 turns that to (2, 0, 0), and adding (10, 0, 0) gives (12, 0, 0).
    EXPECT_TRUE(near(c.position(), {12, 0, 0}));
    EXPECT_TRUE(sameAngles(c.eulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(sameAngles(c.localEulerAngles(), {0, 0, 0}));
    EXPECT_TRUE(near(c.lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(near(c.forward(), {1, 0, 0}));

    // The same steps run backwards: the offset from the parent is (0, 0, -4), undoing yaw 90 makes
    // it (4, 0, 0), and dividing by the scale of 2 gives a local (2, 0, 0).
    c.setPosition({10, 0, -4});
    EXPECT_TRUE(near(c.localPosition(), {2, 0, 0}));
    EXPECT_TRUE(near(c.position(), {10, 0, -4}));
    // Facing world forward under a parent turned by 90 needs a local yaw of -90, which reads back
    // as 270.
    c.setEulerAngles({0, 0, 0});
    EXPECT_TRUE(sameAngles(c.localEulerAngles(), {0, 270, 0}));
    EXPECT_TRUE(near(c.forward(), {0, 0, 1}));
    c.setLocalEulerAngles({0, 0, 0});

    // Points and directions between the spaces.
    EXPECT_TRUE(near(parent.transform().transformPoint({0, 0, 1}), {12, 0, 0}));
    EXPECT_TRUE(near(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1}));
    // Directions take only the rotation. With the parent's scale of 2 included the result would be
    // (2, 0, 0), and with its position it would be shifted by 10.
    EXPECT_TRUE(near(parent.transform().transformDirection({0, 0, 1}), {1, 0, 0}));
    EXPECT_TRUE(near(parent.transform().inverseTransformDirection({1, 0, 0}), {0, 0, 1}));

    // Moving the parent moves the child, and marks it changed.
    auto stamp = c.changeStamp();
    parent.transform().setPosition({0, 5, 0});
    EXPECT_TRUE(near(c.position(), {0, 5, -4}));
    EXPECT_GT(c.changeStamp(), stamp);

    // Translation and rotation in the object's own axes or the world's.
    GameObject& g = make("G");
    // After yaw 90 the object's forward is world +X, so the same (0, 0, 1) moves it along X in its
    // own axes and along Z in the world's.
    g.transform().setEulerAngles({0, 90, 0});
    g.transform().translate({0, 0, 1});
    EXPECT_TRUE(near(g.transform().position(), {1, 0, 0}));
    g.transform().translate({0, 0, 1}, kz::Space::World);
    EXPECT_TRUE(near(g.transform().position(), {1, 0, 1}));
    g.transform().rotate(Vec3{90, 0, 0});  // pitch about its own right axis
    EXPECT_TRUE(near(g.transform().forward(), {0, -1, 0}));
    // Restores the starting rotation, so that the world-axis pitch is compared with the own-axis
    // pitch from the same pose.
    g.transform().setEulerAngles({0, 90, 0});
    g.transform().rotate(Vec3{90, 0, 0}, kz::Space::World);  // about world X, which is its forward
    EXPECT_TRUE(near(g.transform().forward(), {1, 0, 0}));
    EXPECT_TRUE(near(g.transform().up(), {0, 0, 1}));
    g.transform().setEulerAngles({0, 0, 0});
    // The form with an axis takes its angle in degrees: 90 about Y equals a yaw of 90.
    g.transform().rotate({0, 1, 0}, 90);
    EXPECT_TRUE(near(g.transform().forward(), {1, 0, 0}));
}

TEST_F(CoreTest, LookAtPointsForwardWithYUp) {
    struct Case {
        Vec3 target, forward, euler;
    };
    // The object stays at the origin, so each target is also the direction to look in. {0, -5, 5}
    // lies below and ahead, giving a pitch of +45; {-3, 0, 3} lies to the left, a yaw of -45 that
    // reads back as 315.
    const std::vector<Case> cases = {
        {{10, 0, 0}, {1, 0, 0}, {0, 90, 0}},
        {{0, 0, -5}, {0, 0, -1}, {0, 180, 0}},
        {{0, -5, 5}, {0, -0.70710678f, 0.70710678f}, {45, 0, 0}},
        {{-3, 0, 3}, {-0.70710678f, 0, 0.70710678f}, {0, 315, 0}},
    };
    GameObject& g = make("Eye");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "target " << c.target.x << "," << c.target.y << "," << c.target.z);
        g.transform().lookAt(c.target);
        EXPECT_TRUE(near(g.transform().forward(), c.forward));
        EXPECT_TRUE(sameAngles(g.transform().eulerAngles(), c.euler));
        // Forward alone says nothing about roll. A level right axis together with an up axis above
        // the horizon leaves one possible orientation.
        EXPECT_GT(g.transform().up().y, 0.f) << "stays upright";
        EXPECT_NEAR(g.transform().right().y, 0.f, 1e-5) << "no roll";
    }
    // Here the view direction is parallel to world up, so the two no longer define a right axis.
    // Only forward is checked, and a NaN result would fail that check.
    g.transform().lookAt({0, 10, 0});  // straight up: still a valid rotation
    EXPECT_TRUE(near(g.transform().forward(), {0, 1, 0}));
}

TEST_F(CoreTest, SetParentKeepsTheWorldOrTheLocalPlacement) {
    struct Case {
        bool worldPositionStays;
        Vec3 worldPos, worldEuler, lossy, localPos, localEuler, localScale;
    };
    // Row one keeps the world values: the offset (-9, 2, 3) from the parent, turned back by 90, is
    // (-3, 2, -9), and halved is (-1.5, 1, -4.5); yaw is 30 - 90 = -60, read as 300. Row two keeps
    // the local values: (1, 2, 3) doubles to (2, 4, 6), turns to (6, 4, -2), and lands at (16, 4,
    // -2).
    const std::vector<Case> cases = {
        {true, {1, 2, 3}, {0, 30, 0}, {1, 1, 1}, {-1.5f, 1, -4.5f}, {0, 300, 0}, {0.5f, 0.5f, 0.5f}},
        {false, {16, 4, -2}, {0, 120, 0}, {2, 2, 2}, {1, 2, 3}, {0, 30, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worldPositionStays ? "world position stays" : "local position stays");
        GameObject& p = make("P");
        p.transform().setPosition({10, 0, 0});
        p.transform().setEulerAngles({0, 90, 0});
        p.transform().setLocalScale({2, 2, 2});
        GameObject& o = make("O");
        o.transform().setPosition({1, 2, 3});
        o.transform().setEulerAngles({0, 30, 0});

        o.transform().setParent(&p.transform(), c.worldPositionStays);
        kz::Transform& t = o.transform();
        EXPECT_EQ(t.parent(), &p.transform());
        EXPECT_EQ(p.transform().childCount(), 1);
        EXPECT_EQ(p.transform().child(0), &t);
        EXPECT_TRUE(near(t.position(), c.worldPos));
        EXPECT_TRUE(sameAngles(t.eulerAngles(), c.worldEuler));
        EXPECT_TRUE(near(t.lossyScale(), c.lossy));
        EXPECT_TRUE(near(t.localPosition(), c.localPos));
        EXPECT_TRUE(sameAngles(t.localEulerAngles(), c.localEuler));
        EXPECT_TRUE(near(t.localScale(), c.localScale));

        // Back to the root keeping the world placement.
        Vec3 wp = t.position();
        // Called without the flag, setParent keeps the world placement. With no parent left, local
        // and world values coincide, so the local scale must take over the former lossy scale.
        t.setParent(nullptr);
        EXPECT_EQ(t.parent(), nullptr);
        EXPECT_EQ(p.transform().childCount(), 0);
        EXPECT_TRUE(near(t.position(), wp));
        EXPECT_TRUE(near(t.localPosition(), wp));
        EXPECT_TRUE(sameAngles(t.eulerAngles(), c.worldEuler));
        EXPECT_TRUE(near(t.localScale(), c.lossy));
        // The object is a root again by now, so destroying the parent would not take it along;
        // each needs its own call before the next case makes a new pair.
        world.destroyNow(p);
        world.destroyNow(o);
    }
}

TEST_F(CoreTest, TheHierarchyRefusesCyclesAndKeepsSiblingOrder) {
    GameObject& a = make("A");
    GameObject& b = make("B", &a);
    GameObject& c = make("C", &b);
    kz::log::Capture cap;
    // Accepting this would close the loop A, B, C, A, and any walk up to a root would never end.
    // The check that A still has no parent comes after the next call and so covers both refusals.
    a.transform().setParent(&c.transform());
    EXPECT_TRUE(cap.contains(kz::LogLevel::Warning, "Cannot make \"A\" a child of its own descendant"));
    a.transform().setParent(&a.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_TRUE(c.transform().isChildOf(a.transform()));
    EXPECT_FALSE(a.transform().isChildOf(c.transform()));
    EXPECT_EQ(&c.transform().root(), &a.transform());
    // The path is relative to A, whose own name is not part of it, and goes one level at a time: C
    // is a grandchild, so its bare name finds nothing.
    EXPECT_EQ(a.transform().find("B/C"), &c.transform());
    EXPECT_EQ(a.transform().find("C"), nullptr);
    EXPECT_EQ(c.path(), "A/B/C");

    GameObject& d = make("D", &a);
    GameObject& e = make("E", &a);
    // The children run B, D, E here. Moving E first gives E, B, D, and moving B last gives E, D,
    // B, which the index checks below follow.
    EXPECT_EQ(e.transform().siblingIndex(), 2);
    e.transform().setAsFirstSibling();
    EXPECT_EQ(a.transform().child(0), &e.transform());
    EXPECT_EQ(b.transform().siblingIndex(), 1);
    b.transform().setAsLastSibling();
    EXPECT_EQ(a.transform().child(2), &b.transform());
    EXPECT_EQ(d.transform().siblingIndex(), 1);
    EXPECT_EQ(a.transform().child(3), nullptr);
    EXPECT_EQ(a.transform().child(-1), nullptr);
}

TEST_F(CoreTest, ValuesThatAreNotNumbersAreRejectedWithAWarning) {
    GameObject& zero = make("Flat");
    // Zero is a proper number, so this scale is accepted; it only makes trouble when a world
    // position has to be turned into a local one.
    zero.transform().setLocalScale({0, 0, 0});
    GameObject& g = make("G");
    GameObject& under = make("Under", &zero);
    g.transform().setPosition({1, 2, 3});
    g.transform().setEulerAngles({0, 90, 0});
    g.transform().setLocalScale({1, 2, 1});

    struct Case {
        const char* name;
        std::function<void()> act;
        const char* warning;
    };
    kz::Transform& t = g.transform();
    // The cases go through local, world and relative setters, since each must refuse bad input.
    // The zero quaternion has finite components but no length to normalise by, so it counts as a
    // bad rotation too.
    const std::vector<Case> cases = {
        {"local position NaN", [&] { t.setLocalPosition({kNaN, 0, 0}); }, "position is not a number"},
        {"world position infinite", [&] { t.setPosition({0, kInf, 0}); }, "position is not a number"},
        {"translate by NaN", [&] { t.translate({0, 0, kNaN}); }, "position is not a number"},
        {"rotation NaN", [&] { t.setLocalRotation(Quat(kNaN, 0, 0, 0)); }, "rotation is not a number"},
        {"rotation of length zero", [&] { t.setRotation(Quat(0, 0, 0, 0)); }, "rotation is not a number"},
        {"Euler angles NaN", [&] { t.setEulerAngles({kNaN, 0, 0}); }, "rotation is not a number"},
        {"Euler angles infinite", [&] { t.setLocalEulerAngles({0, kInf, 0}); }, "rotation is not a number"},
        {"scale infinite", [&] { t.setLocalScale({1, kInf, 1}); }, "scale is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps an earlier case's warning from satisfying this one.
        kz::log::Capture cap;
        auto stamp = t.changeStamp();
        c.act();
        EXPECT_TRUE(cap.contains(kz::LogLevel::Warning, c.warning));
        EXPECT_TRUE(cap.contains(kz::LogLevel::Warning, "Transform of \"G\""));
        // A refused value must leave no trace: the stamp stays put, so nothing that watches it
        // sees a change, and all three parts of the placement keep the values set above.
        EXPECT_EQ(t.changeStamp(), stamp);
        EXPECT_TRUE(near(t.position(), {1, 2, 3}, 1e-6f));
        EXPECT_TRUE(sameAngles(t.eulerAngles(), {0, 90, 0}));
        EXPECT_TRUE(near(t.localScale(), {1, 2, 1}, 0));
    }

    // Under a parent of scale zero there is no local position for a world one.
    kz::log::Capture cap;
    // A local position needs no division by the parent's scale, so this one is accepted and
    // becomes the value that the refused call below must leave in place.
    under.transform().setLocalPosition({1, 1, 1});
    under.transform().setPosition({5, 5, 5});
    EXPECT_TRUE(cap.contains(kz::LogLevel::Warning, "Transform of \"Under\": position is not a number"));
    EXPECT_TRUE(near(under.transform().localPosition(), {1, 1, 1}, 0));
}

}  // namespace
}  // namespace kztest
