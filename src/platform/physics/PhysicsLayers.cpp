// Layers and gravity: which layers collide (the matrix of content/physics.json and the calls
// that change it) and the world's gravity.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/Log.h"
#include "platform/data/JsonText.h"


namespace kz {

// Bullet keeps a gravity per body, and setting it on the world also writes it to active bodies.
// The loop therefore has to come second, to put zero back on kinematic bodies and those that do
// not use gravity.
void PhysicsWorld::Impl::setGravity(const Vec3& g) {
    gravity = g;
    dyn.setGravity(bt(g));
    for (auto& b : bodies)
        if (b->placed) b->body->setGravity(b->rb->useGravity_ && !b->kinematic ? bt(g) : btVector3(0, 0, 0));
}

// Keeps the matrix symmetric, which pairAllowed relies on. For layers 2 and 5 it changes bit 5 of
// collides[2] and bit 2 of collides[5]. The indexes are not checked here, so callers must pass
// valid ones.
void PhysicsWorld::Impl::setLayerPair(int a, int b, bool collide) {
    if (collide) {
        collides[a] |= 1u << b;
        collides[b] |= 1u << a;
    } else {
        collides[a] &= ~(1u << b);
        collides[b] &= ~(1u << a);
    }
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= Layers::kMax || b < 0 || b >= Layers::kMax) {
        log::warning("Layer collision of layers {} and {}: a layer index is out of range 0..31", a, b);
        return;
    }
    impl_->setLayerPair(a, b, !ignore);
    impl_->refreshAllPairs();
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    // An index out of range reads as not ignored, without a warning.
    if (a < 0 || a >= Layers::kMax || b < 0 || b >= Layers::kMax) return false;
    return !((impl_->collides[a] >> b) & 1u);
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(const Vec3& g) {
    // An infinite or NaN component would spread into the bodies' velocities, so the old gravity is
    // kept.
    if (!isFinite(g)) {
        log::warning("Gravity is not a number; kept ({}, {}, {})", impl_->gravity.x, impl_->gravity.y,
                     impl_->gravity.z);
        return;
    }
    impl_->setGravity(g);
}

bool PhysicsWorld::loadSettings(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // A missing file is no error: the current gravity and layers simply stay. A failed lookup
    // counts as missing too, because ec takes the error instead of an exception.
    if (!std::filesystem::exists(file, ec)) return true;
    JsonDocument doc;
    if (!readJsonFile(file, doc, error)) return false;
    const Json& j = doc.value;
    if (!applySettings(j, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

// Reads everything into g and apart first and changes the world only after the last key has
// passed, so a bad document leaves gravity and layers as they were.
bool PhysicsWorld::applySettings(const Json& j, std::string& error) {
    if (!j.is_object()) {
        error = "expected {\"gravity\": [x, y, z], \"noCollision\": [[\"LayerA\", \"LayerB\"], ...]}";
        return false;
    }
    // Starting from the current value keeps gravity when the document does not mention it.
    Vec3 g = impl_->gravity;
    std::vector<std::pair<int, int>> apart;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& v = it.value();
        if (it.key() == "gravity") {
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
                error = "\"gravity\" must be a list of 3 numbers";
                return false;
            }
            g = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
            // A number such as 1e39 is valid JSON but lies beyond the range of float.
            if (!isFinite(g)) {
                error = "\"gravity\" must be finite";
                return false;
            }
        } else if (it.key() == "noCollision") {
            if (!v.is_array()) {
                error = "\"noCollision\" must be a list of layer name pairs";
                return false;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                const Json& p = v[i];
                if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
                    error = "\"noCollision\" item " + std::to_string(i) + ": expected [\"LayerA\", \"LayerB\"]";
                    return false;
                }
                auto a = Layers::index(p[0].get<std::string>());
                auto b = Layers::index(p[1].get<std::string>());
                if (!a || !b) {
                    error = "\"noCollision\" item " + std::to_string(i) + ": unknown layer \"" +
                            (a ? p[1] : p[0]).get<std::string>() + "\"";
                    return false;
                }
                apart.emplace_back(*a, *b);
            }
        } else {
            error = "unknown key \"" + it.key() + "\" (gravity, noCollision)";
            return false;
        }
    }
    setGravity(g);
    // The layer matrix is replaced, not merged: pairs set apart earlier, also through
    // ignoreLayerCollision, collide again unless listed in this document. The reset has to come
    // before the listed pairs are cleared.
    std::fill(std::begin(impl_->collides), std::end(impl_->collides), kAllLayers);
    for (auto [a, b] : apart) impl_->setLayerPair(a, b, false);
    impl_->refreshAllPairs();
    return true;
}

}  // namespace kz
