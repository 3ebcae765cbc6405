#pragma once
// A small UI built in code on the pointer-driven test world: a canvas with a 1920 × 1080
// reference resolution and a helper that places elements on it.
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/PointerWorld.h"

namespace kz::test {

class UiWorld : public PointerWorld {
protected:
    UiWorld() {
        canvasObject = &engine.world().create("Canvas");
        canvas = canvasObject->addComponent<Canvas>();
        canvas->referenceResolution = {1920, 1080};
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

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace kz::test
