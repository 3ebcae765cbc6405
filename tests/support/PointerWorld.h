#pragma once
// A running engine with the input and UI systems on a 1920 × 1080 screen, and helpers that
// drive the mouse and touches through the UI's own routing: each event is fed in the next
// frame's input poll, as a device event would be.
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kz::test {

class PointerWorld : public ::testing::Test {
protected:
    PointerWorld() {
        Input::reset();
        Screen::setSize(1920, 1080);
        input.addSource([this] {
            for (auto& f : pending) f();
            pending.clear();
        });
        engine.addSystem(&input);
        engine.addSystem(&ui);
    }
    ~PointerWorld() override {
        engine.world().destroyAll();
        Input::reset();
        Screen::setSize(1280, 720);
    }

    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    // Runs during the next frame's input poll.
    void next(std::function<void()> f) { pending.push_back(std::move(f)); }
    void press(Vec2 at) {
        next([at] {
            Input::setMousePosition(at);
            Input::setMouseButton(0, true);
        });
        frames(1);
    }
    void moveTo(Vec2 at) {
        next([at] {
            Input::addMouseDelta(at - Input::mousePosition());
            Input::setMousePosition(at);
        });
        frames(1);
    }
    void release() {
        next([] { Input::setMouseButton(0, false); });
        frames(1);
    }
    // The mouse pressed at a pixel in one frame and released in the next.
    void tap(Vec2 at) {
        press(at);
        release();
    }
    void touch(int finger, Vec2 at, Touch::Phase phase) {
        next([=] { Input::setTouches({Touch{finger, at, {0, 0}, phase}}); });
        frames(1);
    }

    std::vector<std::function<void()>> pending;
    InputSystem input;
    UiSystem ui;
    Engine engine;
};

}  // namespace kz::test
