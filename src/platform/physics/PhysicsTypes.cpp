#include "platform/physics/PhysicsTypes.h"

#include "platform/core/Reflection.h"

namespace kz {

namespace {

// Scene data, animations and scripts write a component's fields straight, past its setters:
// each such write of a shape's or body's field tells the physics too, as a setter does.
template <typename T>
void addTellingWrites(const char* name) {
    const bool fresh = registry().of<T>() == nullptr;
    TypeInfo& info = registry().add<T>(name);
    if (!fresh) return;
    for (FieldInfo& f : info.fields)
        f.set = [set = f.set](Component& c, const Json& j, LoadContext& ctx, std::string& error) {
            if (!set(c, j, ctx, error)) return false;
            static_cast<T&>(c).fieldsWritten();
            return true;
        };
}

}  // namespace

void registerPhysicsTypes() {
    addTellingWrites<Rigidbody>("Rigidbody");
    addTellingWrites<BoxCollider>("BoxCollider");
    addTellingWrites<SphereCollider>("SphereCollider");
    addTellingWrites<CapsuleCollider>("CapsuleCollider");
    addTellingWrites<MeshCollider>("MeshCollider");
}

PhysicsSystem::PhysicsSystem(Engine& engine) : world_(engine.world()) {}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::physicsStep(float dt) { world_.step(dt); }

void PhysicsSystem::sceneUnloading() { world_.setSceneUnloading(true); }

void PhysicsSystem::endOfFrame() { world_.setSceneUnloading(false); }

}  // namespace kz
