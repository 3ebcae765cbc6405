/*
 * Holds the keyboard, mouse, pad and touch state of the current frame in one shared State and
 * answers queries by key, by mouse button or by a named axis or button from the settings. A frame
 * starts with newFrame, which clears the one-frame edges; then the sources feed the setters, and
 * game code reads. The first named read after that moves the smoothed axis values one step, so
 * sources have to be done by then. The settings load themselves on first use unless they were set
 * before.
 */
#include "platform/input/Input.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/ContentDir.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace kz {

namespace {

// The working values of one named axis: the smoothed value of each button binding (analog
// bindings are read as they are) and whether it was held as a button at the end of last frame.
struct AxisWork {
    // One slot for each binding of the axis, in the same order; the slots of analog bindings stay
    // 0.
    std::vector<float> values;
    bool heldBefore = false;
};

struct State {
    // A key is held while the keyboard holds it or a pad button mapped to it ("padKeys").
    std::array<bool, kKeyCount> fromKeyboard{}, fromPad{}, held{}, down{}, up{};
    // The down and up flags are edges that last until the next newFrame. A press and release
    // within one frame leaves both set while held is false.
    std::array<bool, kMouseButtonCount> mouseHeld{}, mouseDown{}, mouseUp{}, captured{};
    std::array<float, kPadAxisCount> padAxes{};
    std::array<bool, kPadButtonCount> padHeld{}, padDown{}, padUp{};
    // Triggers read as buttons: whether each was pulled half way at the end of last frame.
    std::array<bool, kPadAxisCount> padAxisHeldBefore{};
    Vec2 mouse{0, 0};
    Vec2 mouseDelta{0, 0};
    float scroll = 0;
    std::vector<Touch> touches;
    // Forced values by axis name. They outlive the frame and stay until they are removed or
    // reset() runs.
    std::map<std::string, float, std::less<>> overrides;
    bool cursorVisible = true;
    bool cursorLocked = false;
    bool gameInputBlocked = false;
    int width = 1280, height = 720;
    InputDevice lastDevice = InputDevice::KeyboardMouse;

    // This frame's smoothing step is applied on the first read after the poll (or at the next
    // frame's start), when every source has fed the frame.
    float frameDt = 0;
    // Starts true so that no smoothing step happens before the first newFrame has supplied a dt.
    bool settled = true;

    bool haveBindings = false;
    InputBindings bindings;
    std::vector<AxisWork> work;  // parallel to bindings.axes
    // Names already logged as unknown, so each is logged once until the settings change.
    std::set<std::string, std::less<>> reported;
};

State& st() {
    static State s;
    return s;
}
bool blocked() { return st().gameInputBlocked; }

int idx(Key k) { return static_cast<int>(k); }

// A trigger counts as a pressed button from half way.
constexpr float kTriggerPressed = 0.5f;
// Exactly half counts as pressed. Only the positive direction can reach it, so a stick pushed to
// -1 is not held.
bool triggerHeld(int axis) { return st().padAxes[axis] >= kTriggerPressed; }
bool validKey(Key k) { return k != Key::None && k != Key::Count && idx(k) >= 0 && idx(k) < kKeyCount; }

// Merges the two sources of a key and records an edge only when the merged state changes. With a
// key held on both keyboard and pad, letting go of one gives no up; letting go of the second does.
void updateKey(int i) {
    auto& s = st();
    const bool now = s.fromKeyboard[i] || s.fromPad[i];
    if (s.held[i] == now) return;  // key repeat, or the other source still holds it
    s.held[i] = now;
    (now ? s.down : s.up)[i] = true;
}

// Pad buttons that press keys: recomputed when a pad button or the settings change.
void updatePadKeys() {
    auto& s = st();
    // Collected in full before comparing, so a key that two pad buttons map to stays pressed until
    // both are released.
    std::array<bool, kKeyCount> pressed{};
    for (const auto& [button, key] : s.bindings.padKeys)
        if (s.padHeld[static_cast<int>(button)]) pressed[idx(key)] = true;
    for (int i = 0; i < kKeyCount; ++i) {
        if (s.fromPad[i] == pressed[i]) continue;
        s.fromPad[i] = pressed[i];
        updateKey(i);
    }
}

// Installs settings and rebuilds all that depends on them: smoothing restarts from 0, and unknown
// names may be logged again. updatePadKeys comes last because it reads the new map; keys held
// through the old map are released here and newly mapped ones pressed, with their edges.
void useBindings(InputBindings b) {
    auto& s = st();
    s.bindings = std::move(b);
    s.haveBindings = true;
    s.work.assign(s.bindings.axes.size(), AxisWork{});
    for (size_t i = 0; i < s.bindings.axes.size(); ++i) s.work[i].values.assign(s.bindings.axes[i].bindings.size(), 0.f);
    s.reported.clear();
    updatePadKeys();
}

// The settings in use; the content folder's when nobody has loaded any.
const InputBindings& table() {
    auto& s = st();
    if (!s.haveBindings) {
        InputBindings b;
        std::string error;
        if (!loadInputBindings(contentDir() / "input.json", b, error))
            log::error("No named input axes or buttons: {}", error);
        // Runs after a failed load too. That sets haveBindings, so the file is not read and the
        // error not logged again at every query.
        useBindings(std::move(b));
    }
    return s.bindings;
}

// The first axis of that name wins; a later one with the same name cannot be reached by name.
// Returns -1 if there is none.
int axisIndex(std::string_view name) {
    const auto& axes = table().axes;
    for (size_t i = 0; i < axes.size(); ++i)
        if (axes[i].name == name) return static_cast<int>(i);
    return -1;
}

// The kind decides which array the index refers to, and the index must already be in range for it.
// A captured mouse button reads as not held.
bool sourceHeld(const InputButton& b) {
    const auto& s = st();
    switch (b.kind) {
        case InputButton::Kind::Key: return s.held[b.index];
        case InputButton::Kind::Mouse: return s.mouseHeld[b.index] && !s.captured[b.index];
        case InputButton::Kind::Pad: return s.padHeld[b.index];
        case InputButton::Kind::PadTrigger: return triggerHeld(b.index);
    }
    return false;
}

bool sourceDown(const InputButton& b) {
    const auto& s = st();
    switch (b.kind) {
        case InputButton::Kind::Key: return s.down[b.index];
        case InputButton::Kind::Mouse: return s.mouseDown[b.index] && !s.captured[b.index];
        case InputButton::Kind::Pad: return s.padDown[b.index];
        // Triggers have no stored edge, so the value now is compared with the state at the end of
        // last frame: 0.3 then 0.6 is a press. A pull and release between two frames goes unseen,
        // unlike a button tap.
        case InputButton::Kind::PadTrigger: return triggerHeld(b.index) && !s.padAxisHeldBefore[b.index];
    }
    return false;
}

bool sourceUp(const InputButton& b) {
    const auto& s = st();
    switch (b.kind) {
        case InputButton::Kind::Key: return s.up[b.index];
        case InputButton::Kind::Mouse: return s.mouseUp[b.index] && !s.captured[b.index];
        case InputButton::Kind::Pad: return s.padUp[b.index];
        case InputButton::Kind::PadTrigger: return !triggerHeld(b.index) && s.padAxisHeldBefore[b.index];
    }
    return false;
}

// Looks at the positive side of every binding; negative buttons never make a named button pressed.
template <typename Test>
bool anyPositive(const InputAxis& axis, Test test) {
    for (const auto& b : axis.bindings)
        for (const auto& src : b.positive)
            if (test(src)) return true;
    return false;
}

bool buttonHeld(const InputAxis& axis) { return anyPositive(axis, sourceHeld); }

// Where a button binding is heading: -1, 0 or 1.
float target(const InputBinding& b) {
    // Several buttons on one side count once, and opposite sides cancel: 1 - 1 = 0, which
    // smoothStep then treats like nothing held.
    float t = 0;
    if (std::any_of(b.positive.begin(), b.positive.end(), sourceHeld)) t += 1;
    if (std::any_of(b.negative.begin(), b.negative.end(), sourceHeld)) t -= 1;
    return t;
}

// A button binding's value after dt seconds: towards the target at the sensitivity, back to 0
// at the gravity once nothing is held; with snap, a reversal starts from 0.
float smoothStep(float value, float goal, float dt, const InputBinding& b) {
    if (goal != 0) {
        if (b.snap && value * goal < 0) value = 0;
        // With sensitivity 3 and dt 0.1 the step is 0.3, so 0 goes to 0.3 and 0.9 stops at 1
        // instead of passing it. With snap, -0.5 heading for 1 becomes 0 and then 0.3 in the same
        // call.
        const float step = b.sensitivity * dt;
        return value < goal ? std::min(goal, value + step) : std::max(goal, value - step);
    }
    const float step = b.gravity * dt;
    // Stops at 0 rather than crossing it: with a step of 0.3, a value of 0.2 becomes 0, not -0.1.
    return value > 0 ? std::max(0.f, value - step) : std::min(0.f, value + step);
}

// Call only for bindings where isAnalog() holds, as b.analog is dereferenced. Mouse and wheel
// values are this frame's sums times the sensitivity, neither clamped nor scaled by dt.
float analogValue(const InputBinding& b) {
    const auto& s = st();
    switch (b.analog->kind) {
        case InputAnalog::Kind::MouseX: return s.mouseDelta.x * b.sensitivity;
        case InputAnalog::Kind::MouseY: return s.mouseDelta.y * b.sensitivity;
        case InputAnalog::Kind::Wheel: return s.scroll * b.sensitivity;
        case InputAnalog::Kind::Pad: break;
    }
    float v = s.padAxes[static_cast<int>(b.analog->axis)];
    if (std::abs(v) < b.deadZone) return 0;
    // Rescales what lies beyond the dead zone so the value grows from 0 at its edge instead of
    // jumping. With a dead zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5, and 1 still gives 1.
    v = (v - std::copysign(b.deadZone, v)) / (1 - b.deadZone);
    return std::clamp(v * b.sensitivity, -1.f, 1.f);
}

// Takes at most one smoothing step per newFrame. Button input that arrives after it changes the
// raw values at once but the smoothed ones only in the next frame.
void settle() {
    auto& s = st();
    if (s.settled) return;
    s.settled = true;
    const auto& axes = table().axes;
    for (size_t i = 0; i < axes.size(); ++i)
        for (size_t k = 0; k < axes[i].bindings.size(); ++k) {
            const InputBinding& b = axes[i].bindings[k];
            if (!b.isAnalog()) s.work[i].values[k] = smoothStep(s.work[i].values[k], target(b), s.frameDt, b);
        }
}

// Takes the binding value with the largest magnitude: 0.3 from keys and -0.8 from a stick give
// -0.8. On a tie the earlier binding wins. The index must come from axisIndex, which also makes
// sure the settings are loaded.
float readAxis(int i, bool smoothed) {
    settle();
    auto& s = st();
    const InputAxis& axis = s.bindings.axes[i];
    // An override replaces the bindings altogether, so invert does not apply to it.
    if (auto it = s.overrides.find(axis.name); it != s.overrides.end()) return it->second;
    float best = 0;
    for (size_t k = 0; k < axis.bindings.size(); ++k) {
        const InputBinding& b = axis.bindings[k];
        float v = b.isAnalog() ? analogValue(b) : smoothed ? s.work[i].values[k] : target(b);
        if (b.invert) v = -v;
        if (std::abs(v) > std::abs(best)) best = v;
    }
    return best;
}

void reportUnknown(std::string_view kind, std::string_view name) {
    auto& s = st();
    if (s.reported.contains(name)) return;
    s.reported.emplace(name);
    log::error("Input {} \"{}\" is not set up in the input settings (input.json)", kind, name);
}

// Returns a pointer into the current settings, valid only until they are replaced. A button query
// also settles the frame's smoothing, just as an axis read does.
const InputAxis* buttonAxis(std::string_view name) {
    settle();
    const int i = axisIndex(name);
    if (i < 0) {
        reportUnknown("button", name);
        return nullptr;
    }
    return &st().bindings.axes[i];
}

}  // namespace

bool Input::getKey(Key key) { return !blocked() && validKey(key) && st().held[idx(key)]; }
bool Input::getKeyDown(Key key) { return !blocked() && validKey(key) && st().down[idx(key)]; }
bool Input::getKeyUp(Key key) { return !blocked() && validKey(key) && st().up[idx(key)]; }

std::optional<float> Input::tryGetAxis(std::string_view axis) {
    const int i = axisIndex(axis);
    // Tested before blocking, so an unknown name gives nullopt even while game input is blocked,
    // whereas a known axis then reads 0, override or not.
    if (i < 0) return std::nullopt;
    return blocked() ? 0.f : readAxis(i, true);
}

std::optional<float> Input::tryGetAxisRaw(std::string_view axis) {
    const int i = axisIndex(axis);
    if (i < 0) return std::nullopt;
    return blocked() ? 0.f : readAxis(i, false);
}

float Input::getAxis(std::string_view axis) {
    if (auto v = tryGetAxis(axis)) return *v;
    reportUnknown("axis", axis);
    return 0;
}

float Input::getAxisRaw(std::string_view axis) {
    if (auto v = tryGetAxisRaw(axis)) return *v;
    reportUnknown("axis", axis);
    return 0;
}

bool Input::getButton(std::string_view b) {
    const InputAxis* a = buttonAxis(b);
    // The name is looked up first, so a misspelt one is logged even while input is blocked. Axis
    // overrides have no effect on button queries.
    return a && !blocked() && buttonHeld(*a);
}

// Pressing a second button of the same axis while the first was already held last frame is not a
// new press. A tap that began and ended within this frame still counts, since the edge is tested
// and not the held state.
bool Input::getButtonDown(std::string_view b) {
    const InputAxis* a = buttonAxis(b);
    if (!a || blocked()) return false;
    // The pointer's offset in the axes vector is the index into work, which runs parallel to it.
    const AxisWork& w = st().work[static_cast<size_t>(a - st().bindings.axes.data())];
    return !w.heldBefore && anyPositive(*a, sourceDown);
}

// True only once no button of the axis is held: releasing one of two held buttons reports nothing
// until the other goes too.
bool Input::getButtonUp(std::string_view b) {
    const InputAxis* a = buttonAxis(b);
    return a && !blocked() && !buttonHeld(*a) && anyPositive(*a, sourceUp);
}

bool Input::isDefined(std::string_view name) { return axisIndex(name) >= 0; }

bool Input::anyKey() {
    if (blocked()) return false;
    const auto& s = st();
    auto any = [](const auto& a) { return std::find(a.begin(), a.end(), true) != a.end(); };
    // Captured mouse buttons count here, but pad sticks and triggers do not.
    return any(s.held) || any(s.mouseHeld) || any(s.padHeld) ||
           std::any_of(s.touches.begin(), s.touches.end(), [](const Touch& t) { return t.phase != Touch::Phase::Ended; });
}

bool Input::anyKeyDown() {
    if (blocked()) return false;
    const auto& s = st();
    auto any = [](const auto& a) { return std::find(a.begin(), a.end(), true) != a.end(); };
    return any(s.down) || any(s.mouseDown) || any(s.padDown) ||
           std::any_of(s.touches.begin(), s.touches.end(), [](const Touch& t) { return t.phase == Touch::Phase::Began; });
}

Vec2 Input::mousePosition() { return st().mouse; }
bool Input::rawMouseButton(int b) { return b >= 0 && b < kMouseButtonCount && st().mouseHeld[b]; }
bool Input::rawMouseButtonDown(int b) { return b >= 0 && b < kMouseButtonCount && st().mouseDown[b]; }
bool Input::rawMouseButtonUp(int b) { return b >= 0 && b < kMouseButtonCount && st().mouseUp[b]; }
// The raw query goes first because it checks the range before captured is indexed.
bool Input::getMouseButton(int b) { return !blocked() && rawMouseButton(b) && !st().captured[b]; }
bool Input::getMouseButtonDown(int b) { return !blocked() && rawMouseButtonDown(b) && !st().captured[b]; }
bool Input::getMouseButtonUp(int b) { return !blocked() && rawMouseButtonUp(b) && !st().captured[b]; }
void Input::blockGameInput(bool on) { st().gameInputBlocked = on; }
bool Input::gameInputBlocked() { return st().gameInputBlocked; }
// Hides the current press from game queries, while the raw ones still see it. It needs the button
// to be held now, and lasts through the frame of the release so the game does not see a lone up.
void Input::captureMouseButton(int b) {
    if (b >= 0 && b < kMouseButtonCount && st().mouseHeld[b]) st().captured[b] = true;
}
bool Input::isMouseButtonCaptured(int b) { return b >= 0 && b < kMouseButtonCount && st().captured[b]; }
const std::vector<Touch>& Input::touches() { return st().touches; }

bool Input::cursorVisible() { return st().cursorVisible; }
void Input::setCursorVisible(bool v) { st().cursorVisible = v; }
bool Input::cursorLocked() { return st().cursorLocked; }
void Input::setCursorLocked(bool v) { st().cursorLocked = v; }

void Input::setKey(Key key, bool down) {
    if (!validKey(key)) return;
    st().fromKeyboard[idx(key)] = down;
    if (down) st().lastDevice = InputDevice::KeyboardMouse;
    updateKey(idx(key));
}

// An empty or non-finite value removes the override. Others are clamped, so 2.5 is stored as 1.
// The name is not checked against the settings.
void Input::setAxisOverride(std::string_view axis, std::optional<float> value) {
    auto& s = st();
    if (value && std::isfinite(*value)) s.overrides[std::string(axis)] = std::clamp(*value, -1.f, 1.f);
    else if (auto it = s.overrides.find(axis); it != s.overrides.end()) s.overrides.erase(it);
}

void Input::setPadAxis(PadAxis axis, float value) {
    const int i = static_cast<int>(axis);
    if (i < 0 || i >= kPadAxisCount || !std::isfinite(value)) return;
    st().padAxes[i] = std::clamp(value, -1.f, 1.f);
    // Only a push beyond half way makes the pad the last device, so a stick resting slightly off
    // centre does not.
    if (std::fabs(value) > 0.5f) st().lastDevice = InputDevice::GamePad;
}

void Input::setPadButton(PadButton button, bool down) {
    const int i = static_cast<int>(button);
    if (i < 0 || i >= kPadButtonCount) return;
    auto& s = st();
    // A repeated report of the same state must not produce another edge.
    if (s.padHeld[i] == down) return;
    s.padHeld[i] = down;
    if (down) s.lastDevice = InputDevice::GamePad;
    (down ? s.padDown : s.padUp)[i] = true;
    table();  // the pad-key map must be the one in use
    updatePadKeys();
}

// Buttons go through setPadButton so that they give up edges and release the keys mapped to them.
// Held triggers give theirs through the comparison with last frame.
void Input::releasePad() {
    st().padAxes.fill(0);
    for (int i = 0; i < kPadButtonCount; ++i) setPadButton(static_cast<PadButton>(i), false);
}

void Input::setMousePosition(Vec2 p) {
    if (std::isfinite(p.x) && std::isfinite(p.y)) st().mouse = p;
}
void Input::addMouseDelta(Vec2 d) {
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return;
    // Adds up, as several movements may arrive in one frame; newFrame clears the sum.
    st().mouseDelta += d;
    if (d.x != 0 || d.y != 0) st().lastDevice = InputDevice::KeyboardMouse;
}
void Input::addScroll(float a) {
    if (std::isfinite(a)) st().scroll += a;
}

void Input::setMouseButton(int b, bool down) {
    if (b < 0 || b >= kMouseButtonCount) return;
    auto& s = st();
    if (s.mouseHeld[b] == down) return;
    s.mouseHeld[b] = down;
    if (down) s.lastDevice = InputDevice::KeyboardMouse;
    (down ? s.mouseDown : s.mouseUp)[b] = true;
}

// Replaces the whole list. newFrame leaves touches alone, so a source has to send a new list, even
// an empty one, for a Began or Ended touch to go away.
void Input::setTouches(std::vector<Touch> t) {
    if (!t.empty()) st().lastDevice = InputDevice::Touch;
    st().touches = std::move(t);
}

InputDevice Input::lastDevice() { return st().lastDevice; }

// Closes the old frame before opening the next. What was held has to be recorded before the
// sources bring new input, since the press and release tests compare against it.
void Input::newFrame(float dt) {
    auto& s = st();
    const auto& axes = table().axes;
    settle();  // the frame that ends now, if nobody read an axis in it
    for (size_t i = 0; i < axes.size(); ++i) s.work[i].heldBefore = buttonHeld(axes[i]);
    s.down.fill(false);
    s.up.fill(false);
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
    s.padDown.fill(false);
    s.padUp.fill(false);
    for (int a = 0; a < kPadAxisCount; ++a) s.padAxisHeldBefore[a] = triggerHeld(a);
    s.mouseDelta = {0, 0};
    s.scroll = 0;
    // A captured press ends with the frame it was released in.
    for (int b = 0; b < kMouseButtonCount; ++b)
        if (!s.mouseHeld[b]) s.captured[b] = false;
    // A negative or non-finite dt becomes 0, which leaves smoothed values where they are. It is
    // stored after settle() above, which still needs the old frame's dt.
    s.frameDt = std::isfinite(dt) ? std::max(dt, 0.f) : 0.f;
    s.settled = false;
}

// Returns everything to its defaults except the screen size and the settings. The settings are
// moved out before the state is overwritten and put back through useBindings, because work has to
// be sized for them again.
void Input::reset() {
    auto& s = st();
    const int w = s.width, h = s.height;
    const bool have = s.haveBindings;
    InputBindings b = std::move(s.bindings);
    s = State{};
    s.width = w;
    s.height = h;
    if (have) useBindings(std::move(b));
}

bool Input::loadBindings(const std::filesystem::path& file, std::string& error) {
    // Loaded into a local first, so a failed load leaves the settings in use untouched.
    InputBindings b;
    if (!loadInputBindings(file, b, error)) return false;
    setBindings(std::move(b));
    return true;
}

void Input::setBindings(InputBindings bindings) { useBindings(std::move(bindings)); }

const InputBindings& Input::bindings() { return table(); }

// Drops the settings, so the next use loads the content folder's file. Keys held only through the
// pad are released with an up edge; keys the keyboard holds stay down.
void Input::resetBindings() {
    auto& s = st();
    s.haveBindings = false;
    s.bindings = {};
    s.work.clear();
    s.reported.clear();
    s.fromPad.fill(false);
    for (int i = 0; i < kKeyCount; ++i) updateKey(i);
}

int Screen::width() { return st().width; }
int Screen::height() { return st().height; }
void Screen::setSize(int w, int h) {
    // Sizes that are not positive are ignored and the last good one kept, so width and height stay
    // above 0.
    if (w > 0 && h > 0) {
        st().width = w;
        st().height = h;
    }
}

void InputSystem::pollInput() {
    // Has to come before the sources: run after them, it would wipe the edges and movement they
    // had just fed in.
    Input::newFrame(Engine::current().time().unscaledDeltaTime);
    for (auto& source : sources_) source();
}

}  // namespace kz
