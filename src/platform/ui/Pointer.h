#pragma once
// Pointer events of the UI. A component that wants them also derives from PointerHandler and
// overrides what it needs; events go to the top-most element under the pointer and bubble up
// to the nearest parent that handles them. A press on a UI element is kept from the game's own
// pointer input (Input reads it as not pressed) until it is released.
#include "platform/core/Math.h"

namespace kz {

class GameObject;

struct PointerEvent {
    int pointerId = -1;       // -1 the mouse, 0.. touch fingers
    Vec2 position;            // screen pixels, origin bottom-left
    Vec2 pressPosition;
    Vec2 delta;
    GameObject* pressed = nullptr;  // the element that received the press
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(PointerEvent&) {}
    virtual void onPointerUp(PointerEvent&) {}
    // Up on the same element that got the down.
    virtual void onPointerClick(PointerEvent&) {}
    virtual void onDrag(PointerEvent&) {}
    virtual void onPointerEnter(PointerEvent&) {}
    virtual void onPointerExit(PointerEvent&) {}
    // Which events this handler takes; the others pass up to its parents.
    virtual bool handlesDown() const { return false; }
    virtual bool handlesUp() const { return handlesDown(); }
    virtual bool handlesClick() const { return false; }
    virtual bool handlesDrag() const { return false; }
    virtual bool handlesHover() const { return false; }
    // Enter and exit only reach handlers that take hovering.
};

}  // namespace kz
