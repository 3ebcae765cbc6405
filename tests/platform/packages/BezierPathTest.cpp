// The Bézier path: end points, handles, even travel by distance; the follower along it.
#include "PackagesFixture.h"
#include "platform/core/Json.h"
#include "platform/packages/BezierPath.h"

using namespace kz;

class BezierPathTest : public test::PackagesWorld {
protected:
    // Builds a path on a new object in the test's world. The object belongs to the world, so the
    // returned reference is good only while that object lives.
    BezierPath& makePath(std::vector<BezierPoint> pts, bool closed = false) {
        GameObject& go = engine.world().create("Path");
        auto* p = go.addComponent<BezierPath>();
        p->points = std::move(pts);
        p->closed = closed;
        return *p;
    }
    // A point with automatic handles: the zeros are placeholders, and the curve works out its own
    // handles from the points.
    static BezierPoint pt(Vec3 p) { return BezierPoint{p, {0, 0, 0}, {0, 0, 0}, true}; }
    // A point with handles of its own, given as offsets from the point and not as positions. An in
    // handle of (0, 10, 0) on a point at (10, 0, 0) puts the control point at (10, 10, 0).
    static BezierPoint pt(Vec3 p, Vec3 in, Vec3 out) { return BezierPoint{p, in, out, false}; }
};

TEST_F(BezierPathTest, TheCurveStartsAndEndsAtItsPointsAndFollowsItsHandles) {
    BezierPath& path = makePath({pt({0, 0, 0}, {0, 0, 0}, {0, 10, 0}), pt({10, 0, 0}, {0, 10, 0}, {0, 0, 0})});
    EXPECT_EQ(path.segmentCount(), 1);
    EXPECT_EQ(path.firstPoint(), Vec3(0, 0, 0));
    EXPECT_NEAR(glm::length(path.evaluate(0, 0) - Vec3(0, 0, 0)), 0, 1e-6f);
    EXPECT_NEAR(glm::length(path.evaluate(0, 1) - Vec3(10, 0, 0)), 0, 1e-5f);
    // Cubic with control points (0,0) (0,10) (10,10) (10,0): at t = 0.5 it is at (5, 7.5).
    EXPECT_NEAR(glm::length(path.evaluate(0, 0.5f) - Vec3(5, 7.5f, 0)), 0, 1e-5f);
    // Leaves along the out handle, arrives against the in handle.
    EXPECT_NEAR(glm::length(path.directionAtDistance(0, EndOfPathInstruction::Stop) - Vec3(0, 1, 0)), 0, 1e-4f);
    // The curve comes down from the control point at (10, 10) to (10, 0), so it arrives heading
    // straight down.
    EXPECT_NEAR(glm::length(path.directionAtDistance(path.length(), EndOfPathInstruction::Stop) - Vec3(0, -1, 0)), 0, 1e-3f);
    EXPECT_NEAR(glm::length(path.pointAtDistance(0, EndOfPathInstruction::Stop) - Vec3(0, 0, 0)), 0, 1e-5f);
    // A distance far past the end is held at the last point under the Stop rule.
    EXPECT_NEAR(glm::length(path.pointAtDistance(1e6f, EndOfPathInstruction::Stop) - Vec3(10, 0, 0)), 0, 1e-4f);
}

TEST_F(BezierPathTest, AStraightPathHasItsLengthAndAutomaticHandlesKeepItStraight) {
    // The gaps are uneven on purpose, 10 and then 20. Automatic handles must neither bend the line
    // sideways nor add length by overshooting, and distance 20 lies inside the second segment.
    BezierPath& path = makePath({pt({0, 0, 0}), pt({0, 0, 10}), pt({0, 0, 30})});
    EXPECT_NEAR(path.length(), 30, 1e-3f);
    EXPECT_NEAR(path.pointAtDistance(20).z, 20, 1e-2f);
    EXPECT_NEAR(path.pointAtDistance(20).x, 0, 1e-6f);
}

TEST_F(BezierPathTest, EqualStepsOfDistanceAreEqualStepsAlongTheCurve) {
    // Handles of very different lengths make the raw parameter run unevenly.
    BezierPath& path = makePath({pt({0, 0, 0}, {0, 0, 0}, {1, 0, 0}), pt({20, 0, 10}, {-18, 0, 0}, {0, 0, 0})});
    const float len = path.length();
    // The straight line between the ends is already about 22.4 long, so a sound length must be
    // above 20. The step sizes below are all measured against it.
    ASSERT_GT(len, 20);
    const int n = 400;
    std::vector<float> steps;
    Vec3 last = path.pointAtDistance(0, EndOfPathInstruction::Stop);
    for (int i = 1; i <= n; ++i) {
        // The path is cut into 400 equal distances. The gap between neighbouring points is
        // measured as a straight line, which at this step size is close to the curve itself.
        Vec3 p = path.pointAtDistance(len * i / n, EndOfPathInstruction::Stop);
        steps.push_back(glm::length(p - last));
        last = p;
    }
    const auto [mn, mx] = std::minmax_element(steps.begin(), steps.end());
    // The largest and smallest step may differ by no more than one hundredth of the average step.
    EXPECT_LT(*mx - *mn, 0.01f * len / n) << *mn << " .. " << *mx;
    // The raw parameter is far from even on the same curve.
    const float rawFirst = glm::length(path.evaluate(0, 0.02f) - path.evaluate(0, 0));
    // Two equal steps of 0.02 in the raw parameter, one at the start and one in the middle. The
    // short handle of length 1 makes the first cover about 0.06 units and the other about 0.43.
    const float rawMid = glm::length(path.evaluate(0, 0.52f) - path.evaluate(0, 0.5f));
    EXPECT_GT(std::abs(rawFirst - rawMid), 0.1f * len / n);
}

TEST_F(BezierPathTest, EndRulesLoopReverseAndStop) {
    BezierPath& path = makePath({pt({0, 0, 0}), pt({0, 0, 10})});
    // On a path of length 10, a distance of 12 wraps to 12 - 10 = 2 with Loop, turns back to 20 -
    // 12 = 8 with Reverse, and is held at 10 with Stop.
    EXPECT_NEAR(path.pointAtDistance(12, EndOfPathInstruction::Loop).z, 2, 1e-3f);
    EXPECT_NEAR(path.pointAtDistance(12, EndOfPathInstruction::Reverse).z, 8, 1e-3f);
    EXPECT_NEAR(path.pointAtDistance(12, EndOfPathInstruction::Stop).z, 10, 1e-4f);
    // On the way back the direction is turned round too, so that a follower faces the way it
    // moves.
    EXPECT_NEAR(path.directionAtDistance(12, EndOfPathInstruction::Reverse).z, -1, 1e-4f);
}

TEST_F(BezierPathTest, APathMovesWithItsObjectAndAClosedOneJoinsUp) {
    BezierPath& path = makePath({pt({0, 0, 0}), pt({10, 0, 0}), pt({10, 0, 10}), pt({0, 0, 10})}, true);
    // Four points give four segments: the closing one runs from the last point back to the first.
    // An open path would have three.
    EXPECT_EQ(path.segmentCount(), 4);
    const float len = path.length();
    EXPECT_NEAR(glm::length(path.pointAtDistance(len) - path.pointAtDistance(0)), 0, 1e-3f);
    // Points are stored relative to the object, while the queries answer in world space. Moving
    // the object must therefore shift the results at once and leave the length alone.
    path.transform().setPosition({100, 0, 0});
    EXPECT_EQ(path.firstPoint(), Vec3(100, 0, 0));
    EXPECT_NEAR(path.pointAtDistance(0).x, 100, 1e-4f);
    EXPECT_NEAR(path.length(), len, 1e-3f);
}

TEST_F(BezierPathTest, PointsReadFromSceneData) {
    BezierPoint p;
    LoadContext ctx;
    std::string e;
    // A bare list of three numbers is a position only, and it turns automatic handles on.
    ASSERT_TRUE(FieldTraits<BezierPoint>::fromJson(p, Json::parse("[1, 2, 3]"), ctx, e));
    EXPECT_TRUE(p.autoHandles);
    EXPECT_EQ(p.position, Vec3(1, 2, 3));
    // Naming one handle turns the automatic ones off, and the missing handle mirrors the given
    // one: out (2, 0, 0) gives in (-2, 0, 0). The same point is used again, so the flag has to
    // change from true to false.
    ASSERT_TRUE(FieldTraits<BezierPoint>::fromJson(p, Json::parse(R"({"position": [0, 0, 0], "out": [2, 0, 0]})"), ctx, e));
    EXPECT_FALSE(p.autoHandles);
    EXPECT_EQ(p.inHandle, Vec3(-2, 0, 0));
    // A handle without a position is an error, as there is no point for it to belong to.
    EXPECT_FALSE(FieldTraits<BezierPoint>::fromJson(p, Json::parse(R"({"out": [2, 0, 0]})"), ctx, e));
}

TEST_F(BezierPathTest, AFollowerTravelsAtItsSpeedTurnsAlongAndStopsAtTheEnd) {
    BezierPath& path = makePath({pt({0, 0, 0}), pt({0, 0, 10}), pt({10, 0, 10})});
    GameObject& ship = engine.world().create("Ship");
    auto* f = ship.addComponent<PathFollower>();
    f->pathCreator = Ref<BezierPath>(&path);
    f->endOfPathInstruction = EndOfPathInstruction::Stop;
    f->speed = 6;
    // A frame here is 1/60 s, so a speed of 6 covers 0.1 units in each.
    frames(1);
    const Vec3 start = ship.transform().position();
    EXPECT_NEAR(glm::length(start - Vec3(0, 0, 0)), 0, 0.15f);  // 0.1 along
    frames(30);  // 0.5 s more: 3.1 units along
    // 31 frames have run by now, at 0.1 units each.
    EXPECT_NEAR(f->distanceTravelled, 31 * 0.1f, 1e-3f);
    EXPECT_NEAR(glm::length(ship.transform().position() - path.pointAtDistance(f->distanceTravelled)), 0, 1e-4f);
    // Not exactly 1, because the automatic handles round the corner ahead and may already turn the
    // first leg a little.
    EXPECT_GT(glm::dot(ship.transform().forward(), Vec3(0, 0, 1)), 0.9f);  // heading along the first leg
    EXPECT_FALSE(f->reachedEnd());
    // 240 frames would add 24 units to the 3.1 travelled, more than is left of the path, so the
    // follower has to be held at the last point.
    frames(240);
    EXPECT_TRUE(f->reachedEnd());
    EXPECT_NEAR(glm::length(ship.transform().position() - Vec3(10, 0, 10)), 0, 1e-3f);
    EXPECT_GT(glm::dot(ship.transform().forward(), Vec3(1, 0, 0)), 0.9f);
}

TEST_F(BezierPathTest, ALoopingFollowerComesRoundAndADisabledOneStaysPut) {
    BezierPath& path = makePath({pt({0, 0, 0}), pt({0, 0, 10})});
    GameObject& ship = engine.world().create("Ship");
    auto* f = ship.addComponent<PathFollower>();
    f->pathCreator = Ref<BezierPath>(&path);
    // The end rule is left at its default, and the wrap checked below shows that this is Loop.
    f->speed = 10;
    frames(66);  // 1.1 s: 11 units, once round and 1 along
    EXPECT_NEAR(ship.transform().position().z, 1, 0.05f);
    f->setEnabled(false);
    const Vec3 held = ship.transform().position();
    frames(30);
    // Compared exactly: a disabled follower must not write the position at all, not even with the
    // same distance.
    EXPECT_EQ(ship.transform().position(), held);
}

TEST_F(BezierPathTest, SetPathStartsFromTheNearestPoint) {
    BezierPath& path = makePath({pt({0, 0, 0}), pt({0, 0, 10})});
    GameObject& ship = engine.world().create("Ship");
    // Has to come before the path is set, because the start is looked up from where the ship is at
    // that moment.
    ship.transform().setPosition({0, 0, 4});
    auto* f = ship.addComponent<PathFollower>();
    f->speed = 0;
    // Finds the point of the path nearest to the ship and starts from its distance, here 4 along a
    // straight line of 10. No frame is run, so the value comes from this call alone. Setting the
    // path field directly, as the other tests do, starts at distance 0.
    f->setPath(&path);
    EXPECT_NEAR(f->distanceTravelled, 4, 1e-2f);
}
