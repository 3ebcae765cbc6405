#pragma once
// Shared pieces of the core tests: a journal of callbacks, a recording component, a recording
// engine system, a tiny in-memory scene source and a fixture that owns an engine.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kztest {

using Lines = std::vector<std::string>;

// Every recording component and system appends "<who>:<what>" here.
inline Lines& journal() {
    static Lines j;
    return j;
}
inline void note(const std::string& who, std::string_view what) { journal().push_back(who + ":" + std::string(what)); }

// Records every callback of the frame order, with optional hooks for tests that act from
// inside a callback.
struct Rec : kz::Component {
    std::function<void(Rec&)> atFrame, atDestroy;

    void say(std::string_view what) { note(gameObject().name(), what); }
    void onCreate() override { say("onCreate"); }
    void onEnable() override { say("onEnable"); }
    void beforeFirstFrame() override { say("beforeFirstFrame"); }
    void eachFrame() override {
        say("eachFrame");
        if (atFrame) {
            auto hook = atFrame;  // a hook may replace itself
            hook(*this);
        }
    }
    void eachPhysicsStep() override { say("eachPhysicsStep"); }
    void afterFrameSteps() override { say("afterFrameSteps"); }
    void onDisable() override { say("onDisable"); }
    void onDestroy() override {
        say("onDestroy");
        if (atDestroy) {
            auto hook = atDestroy;
            hook(*this);
        }
    }
    void onOverlayDraw() override { say("onOverlayDraw"); }

    // Named operations for delayed calls.
    void Later() { say("Later"); }
    // A timed routine that walks through every kind of wait.
    kz::Routine sequence() {
        say("routine start");
        co_await kz::waitSeconds(0.01);
        say("routine after 0.01s");
        co_await kz::endOfFrame();
        say("routine endOfFrame");
        co_await kz::nextFrame();
        say("routine nextFrame");
    }

    static void reflect(kz::TypeBuilder<Rec>& t) { t.op("Later", &Rec::Later); }
};

// Records the lifecycle only (no per-step noise): create, enable, start, frame, disable, destroy.
struct Life : kz::Component {
    std::function<void(Life&)> atFrame, atDestroy;

    void say(std::string_view what) { note(gameObject().name(), what); }
    void onCreate() override { say("onCreate"); }
    void onEnable() override { say("onEnable"); }
    void beforeFirstFrame() override { say("beforeFirstFrame"); }
    void eachFrame() override {
        say("eachFrame");
        if (atFrame) {
            auto hook = atFrame;  // a hook may replace itself
            hook(*this);
        }
    }
    void afterFrameSteps() override { say("afterFrameSteps"); }
    void onDisable() override { say("onDisable"); }
    void onDestroy() override {
        say("onDestroy");
        if (atDestroy) {
            auto hook = atDestroy;
            hook(*this);
        }
    }
};

KZ_REGISTER_COMPONENT(Rec);
KZ_REGISTER_COMPONENT(Life);

// Records the engine-system hooks of the frame.
struct RecSystem : kz::EngineSystem {
    kz::SystemKind kind() const override { return kz::SystemKind::Input; }
    void pollInput() override { note("sys", "pollInput"); }
    void physicsStep(float) override { note("sys", "physicsStep"); }
    void render() override { note("sys", "render"); }
    void beginOverlay() override { note("sys", "beginOverlay"); }
    void endOverlay() override { note("sys", "endOverlay"); }
    void endOfFrame() override { note("sys", "endOfFrame"); }
    void sceneUnloading() override { note("sys", "sceneUnloading"); }
};

// Scenes built in code. A builder stages objects with World::makeDetached; returning false
// makes the load fail.
struct TestSource : kz::SceneSource {
    using Builder = std::function<bool(kz::World&, kz::StagedScene&, std::string&)>;
    std::map<std::string, Builder, std::less<>> scenes;

    bool exists(std::string_view name) const override { return scenes.find(name) != scenes.end(); }
    bool stage(std::string_view name, kz::World& world, kz::StagedScene& out, std::string& error) override {
        auto it = scenes.find(name);
        if (it == scenes.end()) {
            error = "no such scene";
            return false;
        }
        return it->second(world, out, error);
    }

    // A scene of root objects, each with a Life component, and one child "<first>/Child".
    void addSimple(const std::string& scene, std::vector<std::string> roots) {
        scenes[scene] = [roots](kz::World& w, kz::StagedScene& out, std::string&) {
            std::vector<std::unique_ptr<kz::GameObject>> children;
            for (size_t i = 0; i < roots.size(); ++i) {
                auto go = w.makeDetached(roots[i]);
                go->addComponent<Life>();
                if (i == 0) {
                    auto child = w.makeDetached("Child");
                    child->addComponent<Life>();
                    child->transform().setParent(&go->transform(), false);
                    children.push_back(std::move(child));
                }
                out.objects.push_back(std::move(go));
            }
            for (auto& c : children) out.objects.push_back(std::move(c));
            return true;
        };
    }
};

// A fresh engine per test; the journal starts empty.
class CoreTest : public ::testing::Test {
protected:
    CoreTest() { journal().clear(); }
    ~CoreTest() override {
        // Hooks may capture locals of the test body; the engine's teardown must not call them.
        for (auto* r : world.findObjectsOfType<Rec>(true)) r->atFrame = r->atDestroy = nullptr;
        for (auto* l : world.findObjectsOfType<Life>(true)) l->atFrame = l->atDestroy = nullptr;
    }

    kz::GameObject& make(std::string name, kz::GameObject* parent = nullptr) {
        return world.create(std::move(name), parent ? &parent->transform() : nullptr);
    }
    void run(int frames, double dt = 1.0 / 60) {
        for (int i = 0; i < frames; ++i) engine.frame(dt);
    }

    kz::Engine engine;
    kz::World& world = engine.world();
};

}  // namespace kztest
