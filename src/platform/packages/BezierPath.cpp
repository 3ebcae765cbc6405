/*
 * Cubic Bézier paths measured by arc length, and a component that carries its object along one. A
 * distance query first folds the distance into the path's range by the end rule, then looks it up
 * in a table of running lengths to get a segment and raw parameter, and only then evaluates the
 * curve. The table is built on demand inside const queries and rebuilt when the points, the
 * settings or the transform's change stamp differ from the cached copies. The follower keeps just
 * a travelled distance, advances it each frame and asks the path for position and direction.
 */
#include "platform/packages/BezierPath.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace kz {

// ---------------------------------------------------------------- points in scene data

KZ_FIELD_TYPE_FROM_TRAITS(BezierPoint)

bool FieldTraits<BezierPoint>::fromJson(BezierPoint& v, const Json& j, LoadContext& ctx, std::string& e) {
    // Parsed into a local, so a failure at any key leaves v as it was.
    BezierPoint p;
    if (j.is_array()) {
        if (!FieldTraits<Vec3>::fromJson(p.position, j, ctx, e)) return false;
        v = p;
        return true;
    }
    if (!j.is_object()) return fieldio::fail(e, "a point [x, y, z] or {\"position\", \"in\", \"out\"}", j);
    bool hasIn = false, hasOut = false, hasPos = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        Vec3* target = k == "position" ? &p.position : k == "in" ? &p.inHandle : k == "out" ? &p.outHandle : nullptr;
        if (!target) return e = "unknown path point key \"" + k + "\" (position, in, out)", false;
        if (!FieldTraits<Vec3>::fromJson(*target, *it, ctx, e)) return e = "\"" + k + "\": " + e, false;
        (k == "position" ? hasPos : k == "in" ? hasIn : hasOut) = true;
    }
    if (!hasPos) return e = "a path point needs a \"position\"", false;
    // Handles are automatic only when neither key is given. One alone is mirrored to keep the
    // curve smooth through the point: "in" [-3, 0, 0] gives out [3, 0, 0].
    p.autoHandles = !hasIn && !hasOut;
    if (hasIn && !hasOut) p.outHandle = -p.inHandle;
    if (hasOut && !hasIn) p.inHandle = -p.outHandle;
    v = p;
    return true;
}

Json FieldTraits<BezierPoint>::toJson(const BezierPoint& v) {
    // The short form reads back as an automatic point, so its stored handles need not be written.
    if (v.autoHandles) return FieldTraits<Vec3>::toJson(v.position);
    return Json{{"position", FieldTraits<Vec3>::toJson(v.position)},
                {"in", FieldTraits<Vec3>::toJson(v.inHandle)},
                {"out", FieldTraits<Vec3>::toJson(v.outHandle)}};
}

Quat lookRotation(const Vec3& forward, const Vec3& upHint) {
    // No direction to look along gives the identity rather than a division by zero in normalize.
    if (glm::length(forward) < 1e-9f) return Quat{1, 0, 0, 0};
    const Vec3 dir = glm::normalize(forward);
    Vec3 up = glm::length(upHint) > 1e-9f ? glm::normalize(upHint) : Vec3{0, 1, 0};
    // Within about 0.8° of parallel the cross product below would nearly vanish, so another axis
    // stands in. Looking straight up has dir.z = 0, so +Z becomes the up hint.
    if (std::abs(glm::dot(dir, up)) > 0.9999f) up = std::abs(dir.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    const Vec3 right = glm::normalize(glm::cross(up, dir));  // left-handed: right = up × forward
    const Vec3 realUp = glm::cross(dir, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, realUp, dir)));
}

// ---------------------------------------------------------------- BezierPath

int BezierPath::segmentCount() const {
    // Four points make 3 segments when open and 4 when closed; two closed points make 2, there and
    // back.
    const int n = static_cast<int>(points.size());
    if (n < 2) return 0;
    return closed ? n : n - 1;
}

// Works on a copy, so the points list keeps its automatic entries and the handles follow when a
// neighbour moves.
BezierPoint BezierPath::resolvedPoint(int index) const {
    const int n = static_cast<int>(points.size());
    if (n == 0) return {};
    index = std::clamp(index, 0, n - 1);
    BezierPoint p = points[static_cast<size_t>(index)];
    if (!p.autoHandles || n < 2) return p;
    const bool hasPrev = closed || index > 0, hasNext = closed || index < n - 1;
    // Adding n keeps the index from going negative: before point 0 comes n - 1. On an open path
    // that wrapped neighbour is read but not used, since hasPrev and hasNext choose the branch.
    const Vec3 prev = points[static_cast<size_t>((index - 1 + n) % n)].position;
    const Vec3 next = points[static_cast<size_t>((index + 1) % n)].position;
    const float k = autoHandleLength;
    if (hasPrev && hasNext) {
        // The tangent runs parallel to the line between the neighbours, and each handle scales
        // with the distance on its own side. With points at x = 0, 10, 40 and a factor of 0.33,
        // the middle one gets in = -3.3 and out = 9.9. Neighbours at the same place give zero
        // handles.
        Vec3 dir = next - prev;
        const float l = glm::length(dir);
        dir = l > 1e-9f ? dir / l : Vec3{0};
        p.outHandle = dir * glm::length(next - p.position) * k;
        p.inHandle = -dir * glm::length(p.position - prev) * k;
    } else if (hasNext) {  // the first point of an open path: aim at the next point's in-handle
        p.outHandle = (next - p.position) * k;
        p.inHandle = -p.outHandle;
    } else {  // the last point
        p.inHandle = (prev - p.position) * k;
        p.outHandle = -p.inHandle;
    }
    return p;
}

Vec3 BezierPath::evaluateLocal(int segment, float t) const {
    const int n = static_cast<int>(points.size());
    // The modulo joins a closed path's last segment to point 0. It also means that callers must
    // first make sure there is at least one segment.
    const BezierPoint a = resolvedPoint(segment), b = resolvedPoint((segment + 1) % n);
    const Vec3 p0 = a.position, p1 = a.position + a.outHandle, p2 = b.position + b.inHandle, p3 = b.position;
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// The true derivative by t, which may be zero where handles lie on their points. Length measuring
// needs it that way: the chord fallback of derivativeLocal would add length the curve does not
// have.
Vec3 BezierPath::rawDerivativeLocal(int segment, float t) const {
    const int n = static_cast<int>(points.size());
    const BezierPoint a = resolvedPoint(segment), b = resolvedPoint((segment + 1) % n);
    const Vec3 p0 = a.position, p1 = a.position + a.outHandle, p2 = b.position + b.inHandle, p3 = b.position;
    const float u = 1 - t;
    return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
}

// For directions only, where a zero vector would be of no use.
Vec3 BezierPath::derivativeLocal(int segment, float t) const {
    Vec3 d = rawDerivativeLocal(segment, t);
    if (glm::length(d) < 1e-7f) {  // handles folded onto the points: the chord's direction
        const int n = static_cast<int>(points.size());
        d = points[static_cast<size_t>((segment + 1) % n)].position - points[static_cast<size_t>(segment)].position;
    }
    return d;
}

float BezierPath::arcLength(int segment, float t0, float t1) const {
    // Five-point Gauss-Legendre on [t0, t1].
    static constexpr float x[5] = {0.f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
    static constexpr float w[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f, 0.2369268851f};
    // Maps the rule's -1..1 onto t0..t1: m is the middle, h the half width. The weights sum to 2,
    // so a whole segment with a constant derivative of length 10 gives 20 × 0.5 = 10.
    const float h = (t1 - t0) * 0.5f, m = (t1 + t0) * 0.5f;
    float sum = 0;
    // linear_ is applied before taking the length, so uneven scale is counted in world units.
    // ensureTable sets it, so it must have run first.
    for (int i = 0; i < 5; ++i) sum += w[i] * glm::length(linear_ * rawDerivativeLocal(segment, m + h * x[i]));
    return sum * h;
}

Vec3 BezierPath::evaluate(int segment, float t) const {
    // Without a curve the answer is the single point, or the object's own position when the list
    // is empty.
    if (segmentCount() == 0) return point(0);
    segment = std::clamp(segment, 0, segmentCount() - 1);
    return transform().transformPoint(evaluateLocal(segment, std::clamp(t, 0.f, 1.f)));
}

Vec3 BezierPath::point(int index) const {
    if (points.empty()) return transform().position();
    index = std::clamp(index, 0, static_cast<int>(points.size()) - 1);
    return transform().transformPoint(points[static_cast<size_t>(index)].position);
}

void BezierPath::ensureTable() const {
    const unsigned long long stamp = transform().changeStamp();
    // The points are compared by value, so edits made directly to the list are noticed on the next
    // query, at the cost of a scan over them each time.
    if (cacheValid_ && stamp == cachedStamp_ && closed == cachedClosed_ && autoHandleLength == cachedHandleLength_ &&
        samplesPerSegment == cachedSamples_ && points == cachedPoints_)
        return;
    // The keys are stored before the early return below, so a path without segments is not rebuilt
    // at every query.
    cacheValid_ = true;
    cachedStamp_ = stamp;
    cachedClosed_ = closed;
    cachedHandleLength_ = autoHandleLength;
    cachedSamples_ = samplesPerSegment;
    cachedPoints_ = points;
    table_.clear();
    const int segs = segmentCount();
    if (segs == 0) return;
    const int per = std::clamp(samplesPerSegment, 2, 4096);
    // Must be set before the loop, because arcLength reads it.
    linear_ = glm::mat3(transform().localToWorldMatrix());
    table_.reserve(static_cast<size_t>(segs * per + 1));
    float total = 0;
    // One row for the start, then per rows for each segment: 2 segments at 48 samples make 97
    // rows. A later segment has no row at t = 0; the previous segment's last row, at t = 1, marks
    // the same place. Readers of neighbouring rows must allow for that.
    table_.push_back({0, 0, 0});
    for (int s = 0; s < segs; ++s)
        for (int j = 1; j <= per; ++j) {
            const float t0 = static_cast<float>(j - 1) / static_cast<float>(per);
            const float t = static_cast<float>(j) / static_cast<float>(per);
            total += arcLength(s, t0, t);
            table_.push_back({s, t, total});
        }
}

float BezierPath::length() const {
    ensureTable();
    return table_.empty() ? 0.f : table_.back().distance;
}

float BezierPath::wrapDistance(float d, EndOfPathInstruction end) const {
    const float len = length();
    // An infinite or NaN distance maps to the start, as fmod would give NaN for it.
    if (len <= 0 || !std::isfinite(d)) return 0;
    switch (end) {
        case EndOfPathInstruction::Loop: {
            // fmod keeps the sign of d, hence the correction: on length 10, -3 becomes 7. Exactly
            // 10 becomes 0, the start.
            float m = std::fmod(d, len);
            if (m < 0) m += len;
            return m;
        }
        case EndOfPathInstruction::Reverse: {
            // One period is out and back. On length 10, 13 folds to 7 and -3 becomes 17, then 3.
            float m = std::fmod(d, 2 * len);
            if (m < 0) m += 2 * len;
            return m > len ? 2 * len - m : m;
        }
        case EndOfPathInstruction::Stop: return std::clamp(d, 0.f, len);
    }
    return 0;
}

float BezierPath::timeAtDistance(float distance, EndOfPathInstruction end) const {
    const float len = length();
    return len > 0 ? wrapDistance(distance, end) / len : 0.f;
}

std::pair<int, float> BezierPath::locate(float d) const {
    ensureTable();
    if (table_.size() < 2) return {0, 0};
    // Finds the first row at or beyond d; the row before it bounds the interval from below. The
    // two checks that follow take d at or before the start, and d past the last row.
    auto it = std::lower_bound(table_.begin(), table_.end(), d,
                               [](const Sample& s, float v) { return s.distance < v; });
    if (it == table_.begin()) return {0, 0};
    if (it == table_.end()) return {table_.back().segment, 1};
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    const float span = b.distance - a.distance;
    const float f = span > 0 ? (d - a.distance) / span : 0.f;
    // a is at the start of b's segment when b is its first sample after 0.
    const float ta = a.segment == b.segment ? a.t : 0.f;
    // A linear guess between the two rows, which the loop below refines.
    float t = ta + (b.t - ta) * f;
    // Newton steps on the arc length within the interval: even speed, not just even samples.
    for (int i = 0; i < 3 && span > 0; ++i) {
        const float speed = glm::length(linear_ * rawDerivativeLocal(b.segment, t));
        // Where the curve nearly stands still the step would divide by almost zero, so the
        // estimate so far is kept.
        if (speed < 1e-7f) break;
        // err is how far the length at t overshoots d. Dividing by the speed turns it into a
        // change of t, and the clamp holds t inside the interval found in the table.
        const float err = a.distance + arcLength(b.segment, ta, t) - d;
        t = std::clamp(t - err / speed, ta, b.t);
    }
    return {b.segment, t};
}

Vec3 BezierPath::pointAtDistance(float distance, EndOfPathInstruction end) const {
    if (segmentCount() == 0) return point(0);
    auto [s, t] = locate(wrapDistance(distance, end));
    return evaluate(s, t);
}

Vec3 BezierPath::directionAtDistance(float distance, EndOfPathInstruction end) const {
    if (segmentCount() == 0) return transform().forward();
    auto [s, t] = locate(wrapDistance(distance, end));
    // A w of 0 leaves out the translation, which must not affect a direction.
    Vec3 d = Vec3(transform().localToWorldMatrix() * Vec4(derivativeLocal(s, t), 0));
    d = glm::length(d) > 1e-9f ? glm::normalize(d) : transform().forward();
    // On the way back of a ping-pong the travel runs against the curve.
    if (end == EndOfPathInstruction::Reverse) {
        const float len = length();
        // Folded again here because wrapDistance drops which leg the travel is on. On length 10,
        // both 7 and 13 land at 7, but 13 is on the way back and must face the other way.
        float m = std::fmod(distance, 2 * len);
        if (m < 0) m += 2 * len;
        if (m > len) d = -d;
    }
    return d;
}

Quat BezierPath::rotationAtDistance(float distance, EndOfPathInstruction end) const {
    return lookRotation(directionAtDistance(distance, end), transform().up());
}

// Measures against the table's chords, not the curve itself, so samplesPerSegment sets the
// accuracy. The cost grows with the number of rows.
float BezierPath::closestDistanceAlongPath(const Vec3& world) const {
    ensureTable();
    if (table_.size() < 2) return 0;
    float best = INFINITY, bestD = 0;
    // Nearest point on each chord of the table.
    for (size_t i = 1; i < table_.size(); ++i) {
        const Sample& a = table_[i - 1];
        const Sample& b = table_[i];
        const Vec3 pa = evaluate(b.segment, a.segment == b.segment ? a.t : 0.f), pb = evaluate(b.segment, b.t);
        const Vec3 ab = pb - pa;
        const float l2 = glm::dot(ab, ab);
        // The projection of the position onto the chord, held to its ends. A chord of zero length
        // counts as its start point.
        const float f = l2 > 0 ? std::clamp(glm::dot(world - pa, ab) / l2, 0.f, 1.f) : 0.f;
        const float dist = glm::length(pa + ab * f - world);
        // Strictly less, so of equally near places the earliest along the path wins.
        if (dist < best) {
            best = dist;
            bestD = a.distance + (b.distance - a.distance) * f;
        }
    }
    return bestD;
}

void BezierPath::reflect(TypeBuilder<BezierPath>& t) {
    t.field("points", &BezierPath::points)
        .field("closed", &BezierPath::closed)
        .field("autoHandleLength", &BezierPath::autoHandleLength)
        .field("samplesPerSegment", &BezierPath::samplesPerSegment);
}

// ---------------------------------------------------------------- PathFollower

void PathFollower::setPath(BezierPath* path) {
    // A null path leaves the object where it is, and eachFrame then does nothing.
    pathCreator = Ref<BezierPath>(path);
    reachedEnd_ = false;
    if (path) {
        distanceTravelled = path->closestDistanceAlongPath(transform().position());
        placeOnPath(true);
    }
}

void PathFollower::beforeFirstFrame() {
    if (BezierPath* p = pathCreator.get()) {
        // Scene data may start the follower part of the way along.
        if (distanceTravelled == 0) distanceTravelled = p->closestDistanceAlongPath(transform().position());
        placeOnPath(true);
    }
}

void PathFollower::eachFrame() {
    BezierPath* p = pathCreator.get();
    if (!p) return;
    // Under Loop and Reverse the distance grows without bound and is folded at each query. Only
    // Stop clamps it here.
    distanceTravelled += speed * Time::deltaTime();
    if (endOfPathInstruction == EndOfPathInstruction::Stop) {
        const float len = p->length();
        distanceTravelled = std::clamp(distanceTravelled, 0.f, len);
        // The end depends on the direction of travel: a negative speed finishes at the start of
        // the path. The clamp above makes the comparison exact.
        reachedEnd_ = speed >= 0 ? distanceTravelled >= len : distanceTravelled <= 0;
    }
    placeOnPath(false);
}

void PathFollower::placeOnPath(bool instantTurn) {
    BezierPath* p = pathCreator.get();
    if (!p) return;
    transform().setPosition(p->pointAtDistance(distanceTravelled, endOfPathInstruction));
    if (!rotate || p->segmentCount() == 0) return;
    Vec3 dir = p->directionAtDistance(distanceTravelled, endOfPathInstruction);
    // Travelling backwards, the object faces the way it moves.
    if (speed < 0) dir = -dir;
    const Quat goal = lookRotation(dir, p->transform().up());
    if (instantTurn || turnSpeed <= 0) {
        transform().setRotation(goal);
        return;
    }
    // Turn toward the path at most turnSpeed degrees per second.
    const Quat cur = transform().rotation();
    // q and -q are the same rotation, so the sign of the dot product is dropped. A dot of 0.7071
    // is a half angle of 45°, so 90° remain to turn.
    const float cosHalf = std::clamp(std::abs(glm::dot(cur, goal)), 0.f, 1.f);
    const float angle = glm::degrees(2 * std::acos(cosHalf));
    const float step = turnSpeed * Time::deltaTime();
    // At 180° per second and a frame of 0.1 s the step is 18°; with 90° to go that is a slerp of
    // 0.2. A turn within the step takes the goal exactly, which also avoids overshoot and a
    // division by a tiny angle.
    transform().setRotation(angle <= step || angle < 1e-4f ? goal : glm::slerp(cur, goal, step / angle));
}

void PathFollower::reflect(TypeBuilder<PathFollower>& t) {
    t.field("pathCreator", &PathFollower::pathCreator)
        .field("endOfPathInstruction", &PathFollower::endOfPathInstruction)
        .field("speed", &PathFollower::speed)
        .field("rotate", &PathFollower::rotate)
        .field("turnSpeed", &PathFollower::turnSpeed)
        .field("distanceTravelled", &PathFollower::distanceTravelled)
        .state("reachedEnd", &PathFollower::reachedEnd_);
}

KZ_REGISTER_COMPONENT(BezierPath);
KZ_REGISTER_COMPONENT(PathFollower);

}  // namespace kz
