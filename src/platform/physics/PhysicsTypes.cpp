#include "platform/physics/PhysicsTypes.h"

#include "platform/core/Reflection.h"

namespace kz {

void registerPhysicsTypes() {
    registry().add<Rigidbody>("Rigidbody");
    registry().add<BoxCollider>("BoxCollider");
    registry().add<SphereCollider>("SphereCollider");
    registry().add<CapsuleCollider>("CapsuleCollider");
    registry().add<MeshCollider>("MeshCollider");
}

PhysicsSystem::PhysicsSystem(Engine& engine) : world_(engine.world()) {}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::physicsStep(float dt) { world_.step(dt); }

void PhysicsSystem::sceneUnloading() { world_.setSceneUnloading(true); }

void PhysicsSystem::endOfFrame() { world_.setSceneUnloading(false); }

}  // namespace kz
