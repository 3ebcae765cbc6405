#pragma once
// Shared pieces of the render tests: an engine per test with the render types registered.
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/render/QualitySettings.h"

#include <gtest/gtest.h>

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

}  // namespace kztest
