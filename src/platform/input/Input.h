#pragma once
// What the player does, as game code reads it: keys, named axes and buttons, the mouse pointer
// and touches, and the screen size. Backends (the window's event pump, the runner's input
// script, tests) feed it through the set* functions during the input poll of the frame;
// "went down this frame" edges last exactly one frame.
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

enum class Key {
    None,
    Escape, Return, Space, Tab, Backspace,
    Up, Down, Left, Right,
    LeftShift, RightShift, LeftControl, RightControl,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, origin bottom-left
    Vec2 deltaPosition;
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
public:
    // ---- reading (game code) ----
    static bool getKey(Key key);
    static bool getKeyDown(Key key);
    static bool getKeyUp(Key key);

    // Named axes: "Horizontal", "Vertical", "Thrust", "Roll" (keys and game pad, smoothed
    // to -1..1), "Mouse X", "Mouse Y" (pointer movement this frame), "Mouse ScrollWheel".
    static float getAxis(std::string_view axis);
    static float getAxisRaw(std::string_view axis);
    // Named buttons: "Fire1", "Cancel", "Reload", "Jump".
    static bool getButton(std::string_view button);
    static bool getButtonDown(std::string_view button);
    static bool getButtonUp(std::string_view button);

    static Vec2 mousePosition();  // pixels, origin bottom-left
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static const std::vector<Touch>& touches();

    static bool cursorVisible();
    static void setCursorVisible(bool visible);
    static bool cursorLocked();
    static void setCursorLocked(bool locked);

    // ---- feeding (backends, scripts, tests) ----
    static void setKey(Key key, bool down);
    // Holds an axis at a value until cleared (a game pad stick, a script); nullopt releases it.
    static void setAxisOverride(std::string_view axis, std::optional<float> value);
    static void setMousePosition(Vec2 pixels);
    static void addMouseDelta(Vec2 delta);
    static void addScroll(float amount);
    static void setMouseButton(int button, bool down);
    static void setTouches(std::vector<Touch> touches);

    // ---- the UI's share of the pointer ----
    // The UI took this press: game code reads the button as not pressed until it is released,
    // so a press on a widget does not also fire the gun.
    static void captureMouseButton(int button);
    static bool isMouseButtonCaptured(int button);
    // The button as the player pressed it, captured or not (the UI's own routing reads these).
    static bool rawMouseButton(int button);
    static bool rawMouseButtonDown(int button);
    static bool rawMouseButtonUp(int button);

    // Start of the input poll: this frame's edges and deltas start empty.
    static void newFrame(float unscaledDt);
    // Back to nothing pressed (a new run, a test).
    static void reset();
};

struct Screen {
    static int width();
    static int height();
    static void setSize(int width, int height);  // the window backend keeps it current
};

// Runs the input sources in the input poll step of each frame, after clearing last frame's
// edges. Sources are the window backend's event pump, the runner's script, test drivers.
class InputSystem : public EngineSystem {
public:
    void addSource(std::function<void()> source) { sources_.push_back(std::move(source)); }
    void pollInput() override;

private:
    std::vector<std::function<void()>> sources_;
};

}  // namespace kz
