#pragma once
// What the player does, as game code reads it: keys, named axes and buttons, the mouse pointer
// and touches, the game pad, and the screen size. Backends (the window's event pump, the
// runner's input script, tests) feed it through the set* functions during the input poll of the
// frame; "went down this frame" edges last exactly one frame.
//
// Named axes and buttons come from the input settings (InputBindings.h, content/input.json),
// loaded at start by the runner. Code that reads a name before anything was loaded gets the
// content folder's settings, read on that first use.
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/input/GamePad.h"
#include "platform/input/InputBindings.h"
#include "platform/input/Keys.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, origin bottom-left
    Vec2 deltaPosition;
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

// The kind of device the player used last (held across scenes for the whole run).
enum class InputDevice { KeyboardMouse, Touch, GamePad };

class Input {
public:
    // ---- reading (game code) ----
    static bool getKey(Key key);
    static bool getKeyDown(Key key);
    static bool getKeyUp(Key key);

    // Named axes ("Horizontal", "Vertical", "Thrust", "Roll", "Mouse X", "Mouse Y",
    // "Mouse ScrollWheel", ...): the value of the axis's bindings, smoothed for keys. Nothing
    // when the input settings do not define the name.
    static std::optional<float> tryGetAxis(std::string_view axis);
    // Without smoothing: keys read -1, 0 or 1.
    static std::optional<float> tryGetAxisRaw(std::string_view axis);
    // The same, reading 0 for an undefined name (logged as an error once per name).
    static float getAxis(std::string_view axis);
    static float getAxisRaw(std::string_view axis);
    // Named buttons ("Fire1", "Cancel", "Reload", "Jump", ...): held while any positive input of
    // the name's bindings is held. An undefined name reads as not pressed (logged once).
    static bool getButton(std::string_view button);
    static bool getButtonDown(std::string_view button);
    static bool getButtonUp(std::string_view button);
    // Whether the input settings define this axis or button.
    static bool isDefined(std::string_view name);

    // Any key, mouse button or pad button held, or a finger on the screen.
    static bool anyKey();
    // Any key, mouse button or pad button went down this frame, or a finger touched the screen.
    static bool anyKeyDown();

    static Vec2 mousePosition();  // pixels, origin bottom-left
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static const std::vector<Touch>& touches();
    // What the player used last: a key, the mouse, a finger or the pad (a stick past half way
    // or a button). Before any input: the keyboard and mouse.
    static InputDevice lastDevice();

    static bool cursorVisible();
    static void setCursorVisible(bool visible);
    static bool cursorLocked();
    static void setCursorLocked(bool locked);

    // ---- feeding (backends, scripts, tests) ----
    static void setKey(Key key, bool down);
    // Holds an axis at a value until cleared (a script, a test); nullopt releases it.
    static void setAxisOverride(std::string_view axis, std::optional<float> value);
    // The game pad as it is: sticks -1..1 (+y down), triggers 0..1; the settings decide what
    // they move. releasePad() lets go of everything (the pad was unplugged).
    static void setPadAxis(PadAxis axis, float value);
    static void setPadButton(PadButton button, bool down);
    static void releasePad();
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

    // ---- a screen of its own over the game (a full-screen ad) ----
    // While blocked, game reads hear nothing: keys, named axes and buttons, any key, the mouse
    // buttons. The UI still routes the pointer (touches and the raw mouse), so the screen in
    // front can be tapped. Input::reset() unblocks.
    static void blockGameInput(bool on);
    static bool gameInputBlocked();

    // Start of the input poll: this frame's edges and deltas start empty; key-driven axes move
    // by unscaledDt once this frame's input is in.
    static void newFrame(float unscaledDt);
    // Back to nothing pressed (a new run, a test). The input settings stay.
    static void reset();

    // ---- the input settings ----
    // Reads a settings file and uses it; on failure the settings in use stay and error says why.
    static bool loadBindings(const std::filesystem::path& file, std::string& error);
    static void setBindings(InputBindings bindings);
    static const InputBindings& bindings();
    // Forgets them: the next read takes the content folder's settings again.
    static void resetBindings();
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
    SystemKind kind() const override { return SystemKind::Input; }
    void addSource(std::function<void()> source) { sources_.push_back(std::move(source)); }
    void pollInput() override;

private:
    std::vector<std::function<void()>> sources_;
};

}  // namespace kz
