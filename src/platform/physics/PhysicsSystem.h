#pragma once
// The engine system that runs the simulation.
//
// The program (runner) does, once, after creating the engine and loading the layer names:
//
//   auto physics = std::make_unique<kz::PhysicsSystem>(engine);
//   std::string error;
//   if (!physics->loadSettings(kz::contentDir() / "physics.json", error)) kz::log::error("{}", error);
//   engine.addSystem(physics.get());
//   ...
//   engine.removeSystem(physics.get());   // before physics goes away
//
// Either may be destroyed first; components created before the system are picked up by it.
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

#include <filesystem>
#include <string>

namespace kz {


class PhysicsSystem : public EngineSystem {
public:
    SystemKind kind() const override { return SystemKind::Physics; }
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;

    PhysicsWorld& physics() { return world_; }
    bool loadSettings(const std::filesystem::path& file, std::string& error) {
        return world_.loadSettings(file, error);
    }

    void physicsStep(float dt) override;
    void sceneUnloading() override;
    void endOfFrame() override;

private:
    PhysicsWorld world_;
};

}  // namespace kz
