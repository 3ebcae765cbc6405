#pragma once
// Shared pieces of the render tests: an engine per test with the render types registered.
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace kztest {

struct RenderFixture : ::testing::Test {
    kz::Engine engine;
    RenderFixture() {
        kz::QualitySettings::reset();
        kz::Input::reset();
        kz::Screen::setSize(800, 600);
    }
    kz::World& world() { return engine.world(); }
    // Frames of 1/60 s.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
};

// A display a real window can open on: X (Xvfb in CI) or SDL's offscreen driver.
inline bool displayAvailable() {
    const char* d = std::getenv("DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return (d && *d) || (v && std::string_view(v) == "offscreen");
}

// The render fixture with a real window: `openWindow` puts the input system and a window
// without vsync into the engine (call it through ASSERT_NO_FATAL_FAILURE); the window leaves
// the engine before it closes.
struct WindowedRenderFixture : RenderFixture {
    kz::InputSystem input;
    std::unique_ptr<kz::Window> window;
    void openWindow(int width = 320, int height = 240) {
        engine.addSystem(&input);
        std::string err;
        kz::WindowOptions o;
        o.width = width;
        o.height = height;
        o.vsync = false;
        window = kz::Window::open(o, err);
        ASSERT_NE(window, nullptr) << err;
        engine.addSystem(window.get());
    }
    ~WindowedRenderFixture() override {
        if (window) engine.removeSystem(window.get());
        window.reset();
    }
};

}  // namespace kztest
