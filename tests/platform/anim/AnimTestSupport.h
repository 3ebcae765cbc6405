#pragma once
// Shared pieces of the animation tests: a component with fields of every animatable kind and
// operations that events call, and a fixture that owns an engine and a content folder of its
// own, where each test writes the controller and clip files it needs.
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/data/ContentDir.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kztest {

// What events called, as "<object>:<operation>[ <arg>]".
inline std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}
inline int countCalls(const std::string& entry) {
    int n = 0;
    for (const auto& c : calls()) n += c == entry;
    return n;
}

struct Probe : kz::Component {
    float level = 0;
    kz::Color tint{0, 0, 0, 1};
    kz::Vec3 offset{0, 0, 0};
    bool lit = false;
    int count = 0;

    void Ping() { calls().push_back(gameObject().name() + ":Ping"); }
    void Say(std::string s) { calls().push_back(gameObject().name() + ":Say " + s); }
    // Destroys its own object on the spot, from inside an animator's events.
    void Vanish() {
        calls().push_back(gameObject().name() + ":Vanish");
        gameObject().world().destroyNow(gameObject());
    }

    static void reflect(kz::TypeBuilder<Probe>& t) {
        t.field("level", &Probe::level)
            .field("tint", &Probe::tint)
            .field("offset", &Probe::offset)
            .field("lit", &Probe::lit)
            .field("count", &Probe::count)
            .op("Ping", &Probe::Ping)
            .op("Say", &Probe::Say)
            .op("Vanish", &Probe::Vanish);
    }
};

// A component with no operations, so messages that nobody of it takes are seen to pass quietly.
struct Bystander : kz::Component {};

KZ_REGISTER_COMPONENT(Probe);
KZ_REGISTER_COMPONENT(Bystander);

class AnimTest : public ::testing::Test {
protected:
    AnimTest() {
        std::filesystem::create_directories(dir_ / "animations");
        previousContent_ = kz::contentDir();
        kz::setContentDir(dir_);
        kz::clearAnimationCache();
        calls().clear();
        // Some tests take frames much longer than the default cap on a frame's game time.
        engine.time().maximumDeltaTime = 10;
    }
    ~AnimTest() override {
        kz::clearAnimationCache();
        kz::setContentDir(previousContent_);
    }

    // Writes content/animations/<name> of this test's folder.
    void file(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "animations" / name, std::ios::binary) << text;
    }
    std::string pathOf(const std::string& name) const { return (dir_ / "animations" / name).string(); }

    kz::GameObject& make(std::string name, kz::GameObject* parent = nullptr) {
        return world.create(std::move(name), parent ? &parent->transform() : nullptr);
    }
    kz::Animator& animator(kz::GameObject& go, const std::string& controllerName) {
        kz::Animator* a = go.addComponent<kz::Animator>();
        a->controller = "animations/" + controllerName + ".controller.json";
        return *a;
    }
    void run(int frames, double dt) {
        for (int i = 0; i < frames; ++i) engine.frame(dt);
    }

    kz::Engine engine;
    kz::World& world = engine.world();

private:
    kz::test::TempDir scratch_;  // this test's content folder
    const std::filesystem::path& dir_ = scratch_.path();
    std::filesystem::path previousContent_;
};

// The 1-based line of the first occurrence of marker in text.
inline int lineOf(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) return -1;
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

}  // namespace kztest
