#pragma once
// A Bézier path and the follower that travels it (the path package the game's intro scenes and
// the mission spawner use).
//
// A path is a list of points, each with an in handle and an out handle (offsets from the point);
// between two points runs the cubic curve point, point + out, next + in, next. Points are in the
// path object's own space, so moving the object moves the path. A point written as [x, y, z] gets
// smooth automatic handles; {"position": [...], "in": [...], "out": [...]} sets them (a missing
// "in" mirrors "out" and the other way round). A closed path joins the last point to the first.
//
//   {"type": "BezierPath", "fields": {"closed": false, "points": [
//       [0, 0, 0], {"position": [10, 5, 0], "in": [-3, 0, 0], "out": [3, 0, 0]}, [20, 0, 5]]}}
//
// The path is measured along its length (a table of arc lengths, rebuilt when the points or the
// object's placement change), so travelling it by distance goes at an even speed.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/NamedEnum.h"

#include <vector>

namespace kz {

enum class EndOfPathInstruction { Loop, Reverse, Stop };

inline std::span<const EnumName<EndOfPathInstruction>> enumNames(EndOfPathInstruction) {
    static constexpr EnumName<EndOfPathInstruction> n[] = {{EndOfPathInstruction::Loop, "Loop"},
                                                            {EndOfPathInstruction::Reverse, "Reverse"},
                                                            {EndOfPathInstruction::Stop, "Stop"}};
    return n;
}

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::EndOfPathInstruction);

namespace kz {

struct BezierPoint {
    Vec3 position{0};
    Vec3 inHandle{0};   // offset from position, toward the previous point
    Vec3 outHandle{0};  // offset from position, toward the next point
    bool autoHandles = true;

    bool operator==(const BezierPoint&) const = default;
};

template <>
struct FieldTraits<BezierPoint> {
    static const char* kind() { return "bezier point"; }
    static bool fromJson(BezierPoint& v, const Json& j, LoadContext& ctx, std::string& e);
    static Json toJson(const BezierPoint& v);
    static void copy(BezierPoint& d, const BezierPoint& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(BezierPoint);

// A rotation looking along forward with up as near as it can be to up (left-handed, +Z ahead).
Quat lookRotation(const Vec3& forward, const Vec3& up = {0, 1, 0});

class BezierPath : public Component {
public:
    std::vector<BezierPoint> points;
    bool closed = false;
    // Automatic handles reach this fraction of the distance to the neighbouring points.
    float autoHandleLength = 0.33f;
    // Resolution of the arc-length table.
    int samplesPerSegment = 48;

    int segmentCount() const;
    // The curve of segment i at t in 0..1, in world space (raw Bézier parameter, not distance).
    Vec3 evaluate(int segment, float t) const;
    // The handles in use (automatic ones filled in), in the object's space.
    BezierPoint resolvedPoint(int index) const;

    // Total length in world units.
    float length() const;
    // World point i (0 = the first point).
    Vec3 point(int index) const;
    Vec3 firstPoint() const { return point(0); }
    Vec3 lastPoint() const { return point(static_cast<int>(points.size()) - 1); }

    // Travel by distance from the start. Past the ends: Loop wraps around, Reverse runs back
    // (ping-pong), Stop holds the end.
    Vec3 pointAtDistance(float distance, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Vec3 directionAtDistance(float distance, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Quat rotationAtDistance(float distance, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // The distance along the path of the point nearest to a world position.
    float closestDistanceAlongPath(const Vec3& world) const;
    // 0..1 along the path for a distance, after the end rule.
    float timeAtDistance(float distance, EndOfPathInstruction end) const;

    // Call after changing points in code if the change must be seen in this same frame (it is
    // noticed on the next query anyway).
    void markChanged() { cacheValid_ = false; }

    static void reflect(TypeBuilder<BezierPath>& t);

private:
    struct Sample {
        int segment;
        float t;
        float distance;
    };
    void ensureTable() const;
    Vec3 evaluateLocal(int segment, float t) const;
    Vec3 rawDerivativeLocal(int segment, float t) const;
    Vec3 derivativeLocal(int segment, float t) const;
    // World length of segment s between raw parameters t0 and t1 (Gauss-Legendre quadrature).
    float arcLength(int segment, float t0, float t1) const;
    // The segment and raw parameter at a distance already brought into 0..length.
    std::pair<int, float> locate(float distance) const;
    float wrapDistance(float distance, EndOfPathInstruction end) const;

    mutable std::vector<Sample> table_;
    mutable glm::mat3 linear_{1};  // the object's world matrix without its translation
    mutable std::vector<BezierPoint> cachedPoints_;
    mutable bool cachedClosed_ = false;
    mutable unsigned long long cachedStamp_ = 0;
    mutable float cachedHandleLength_ = 0;
    mutable int cachedSamples_ = 0;
    mutable bool cacheValid_ = false;
};

// Moves its object along a path at a speed and turns it along the way. Disabling the component
// stops it where it is; enabling it again goes on from there.
class PathFollower : public Component {
public:
    Ref<BezierPath> pathCreator;
    EndOfPathInstruction endOfPathInstruction = EndOfPathInstruction::Loop;
    float speed = 5;          // world units per second of game time
    bool rotate = true;       // turn along the path
    float turnSpeed = 0;      // degrees per second toward the path direction; 0: at once
    float distanceTravelled = 0;

    // Follow another path, starting from the point of it nearest to the object.
    void setPath(BezierPath* path);
    // At the end of a path with the Stop rule.
    bool reachedEnd() const { return reachedEnd_; }

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<PathFollower>& t);

private:
    void placeOnPath(bool instantTurn);
    bool reachedEnd_ = false;
};

}  // namespace kz
