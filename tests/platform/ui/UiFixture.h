#pragma once
// A small UI built in code on a running engine with the UI system, at a chosen screen size.
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

#include <gtest/gtest.h>

namespace kz::test {

class UiWorld : public ::testing::Test {
protected:
    UiWorld() {
        registerUiTypes();
        Input::reset();
        Screen::setSize(1920, 1080);
        input.addSource([this] {
            for (auto& f : pending) f();
            pending.clear();
        });
        engine.addSystem(&input);
        engine.addSystem(&ui);
        canvasObject = &engine.world().create("Canvas");
        canvas = canvasObject->addComponent<Canvas>();
        canvas->referenceResolution = {1920, 1080};
    }
    ~UiWorld() override {
        engine.world().destroyAll();
        Input::reset();
        Screen::setSize(1280, 720);
    }

    // An element under parent (the canvas by default) with its rectangle.
    GameObject& element(const std::string& name, Vec2 position, Vec2 size, GameObject* parent = nullptr,
                        Vec2 anchor = {0.5f, 0.5f}) {
        GameObject& go = engine.world().create(name, &(parent ? parent : canvasObject)->transform());
        auto* rt = go.addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = size;
        go.transform().setLocalPosition({position.x, position.y, 0});
        return go;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    // Runs during the next frame's input poll, as a device event would.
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

    std::vector<std::function<void()>> pending;
    InputSystem input;
    UiSystem ui;
    Engine engine;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace kz::test
