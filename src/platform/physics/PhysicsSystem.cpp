/*
 * Forwards the engine's step and scene hooks to the physics world it owns; the unloading mark ends
 * with the frame or next step.
 */
#include "platform/physics/PhysicsSystem.h"

#include "platform/core/Reflection.h"

namespace kz {

PhysicsSystem::PhysicsSystem(Engine& engine) : world_(engine.world()) {}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::physicsStep(float dt) { world_.step(dt); }

void PhysicsSystem::sceneUnloading() { world_.setSceneUnloading(true); }

void PhysicsSystem::endOfFrame() { world_.setSceneUnloading(false); }

}  // namespace kz
