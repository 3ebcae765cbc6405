#pragma once
// The intro's test worlds: a running game (real content, string tables, headless backends) whose
// scenes can also come from texts written in the test, under any scene name — the helicopter
// behaves by the name of the scene it is in. Scenes not given here come from the content folder.
#include "platform/core/Reflection.h"
#include "support/GameFixture.h"

#include <map>
#include <string>

namespace kz::test {

class FixtureScenes : public SceneSource {
public:
    explicit FixtureScenes(ContentLibrary& content) : content_(content) {}

    void add(std::string name, std::string text) { texts_[std::move(name)] = std::move(text); }

    bool exists(std::string_view name) const override {
        return texts_.count(std::string(name)) || content_.exists(name);
    }
    bool stage(std::string_view name, World& world, StagedScene& out, std::string& error) override {
        auto it = texts_.find(std::string(name));
        if (it == texts_.end()) return content_.stage(name, world, out, error);
        return content_.stageText(std::string(name) + ".json", it->second, world, out, error);
    }

private:
    ContentLibrary& content_;
    std::map<std::string, std::string> texts_;
};

class IntroGame : public Game {
public:
    IntroGame() : scenesFromTexts(library) { engine.scenes().setSource(&scenesFromTexts); }

    // Loads a scene written in the test ({"objects": [...]}) under the given name.
    bool loadText(const std::string& name, std::string text) {
        const auto brace = text.find('{');
        if (brace != std::string::npos) text.insert(brace + 1, "\"scene\": \"" + name + "\", ");
        scenesFromTexts.add(name, std::move(text));
        return load(name);
    }

    // A field of a component as the state dump shows it (private working fields too).
    static Json field(const Component& c, const char* name) {
        const FieldInfo* f = c.type().field(name);
        EXPECT_NE(f, nullptr) << c.type().name << " has no field " << name;
        return f ? f->get(c) : Json();
    }

    // Steps frames until the predicate holds or the time runs out; the seconds it took, or -1.
    template <typename F>
    double until(F&& done, double maxSeconds) {
        const int frames = static_cast<int>(maxSeconds * 60 + 0.5);
        for (int i = 0; i <= frames; ++i) {
            if (done()) return i / 60.0;
            this->frames(1);
        }
        return -1;
    }

    FixtureScenes scenesFromTexts;
};

}  // namespace kz::test
