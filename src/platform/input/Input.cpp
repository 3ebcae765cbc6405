#include "platform/input/Input.h"

#include "platform/core/Time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace kz {

namespace {

constexpr int kKeys = static_cast<int>(Key::Count);
constexpr int kMouseButtons = 5;

struct State {
    std::array<bool, kKeys> held{}, down{}, up{};
    std::array<bool, kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{}, captured{};
    Vec2 mouse{0, 0};
    Vec2 mouseDelta{0, 0};
    float scroll = 0;
    std::vector<Touch> touches;
    std::map<std::string, float, std::less<>> overrides;
    std::map<std::string, float, std::less<>> smoothed;  // key-driven axes ease towards their target
    bool cursorVisible = true;
    bool cursorLocked = false;
    int width = 1280, height = 720;
};

State& st() {
    static State s;
    return s;
}

int idx(Key k) { return static_cast<int>(k); }

struct KeyAxis {
    const char* name;
    Key negative, positive, negative2, positive2;
};
constexpr KeyAxis kKeyAxes[] = {
    {"Horizontal", Key::A, Key::D, Key::Left, Key::Right},
    {"Vertical", Key::S, Key::W, Key::Down, Key::Up},
    {"Thrust", Key::S, Key::W, Key::None, Key::None},
    {"Roll", Key::Q, Key::E, Key::None, Key::None},
};

const KeyAxis* keyAxis(std::string_view name) {
    for (const auto& a : kKeyAxes)
        if (name == a.name) return &a;
    return nullptr;
}

float rawKeyAxis(const KeyAxis& a) {
    auto held = [](Key k) { return k != Key::None && st().held[idx(k)]; };
    float v = 0;
    if (held(a.positive) || held(a.positive2)) v += 1;
    if (held(a.negative) || held(a.negative2)) v -= 1;
    return v;
}

// Buttons by name: the keys and mouse buttons that press them.
bool buttonState(std::string_view name, const std::array<bool, kKeys>& keys, const std::array<bool, kMouseButtons>& mouse) {
    if (name == "Fire1") return keys[idx(Key::LeftControl)] || mouse[0];
    if (name == "Cancel") return keys[idx(Key::Escape)];
    if (name == "Reload") return keys[idx(Key::R)];
    if (name == "Jump") return keys[idx(Key::Space)];
    return false;
}

constexpr const char* kKeyNames[kKeys] = {
    "None", "Escape", "Return", "Space", "Tab", "Backspace", "Up", "Down", "Left", "Right",
    "LeftShift", "RightShift", "LeftControl", "RightControl",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

}  // namespace

std::string_view keyName(Key key) {
    int i = idx(key);
    return i >= 0 && i < kKeys ? kKeyNames[i] : "None";
}

std::optional<Key> keyFromName(std::string_view name) {
    for (int i = 1; i < kKeys; ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    if (name == "Back") return Key::Escape;  // a phone's back button arrives as escape
    return std::nullopt;
}

bool Input::getKey(Key key) { return key != Key::None && key != Key::Count && st().held[idx(key)]; }
bool Input::getKeyDown(Key key) { return key != Key::None && key != Key::Count && st().down[idx(key)]; }
bool Input::getKeyUp(Key key) { return key != Key::None && key != Key::Count && st().up[idx(key)]; }

float Input::getAxisRaw(std::string_view axis) {
    auto& s = st();
    if (auto it = s.overrides.find(axis); it != s.overrides.end()) return it->second;
    if (axis == "Mouse X") return s.mouseDelta.x;
    if (axis == "Mouse Y") return s.mouseDelta.y;
    if (axis == "Mouse ScrollWheel") return s.scroll;
    if (const KeyAxis* a = keyAxis(axis)) return rawKeyAxis(*a);
    return 0;
}

float Input::getAxis(std::string_view axis) {
    auto& s = st();
    if (auto it = s.overrides.find(axis); it != s.overrides.end()) return it->second;
    if (keyAxis(axis)) {
        auto it = s.smoothed.find(axis);
        return it == s.smoothed.end() ? 0.f : it->second;
    }
    return getAxisRaw(axis);
}

namespace {
// Mouse buttons as game code sees them: without the presses the UI took.
std::array<bool, kMouseButtons> uncaptured(const std::array<bool, kMouseButtons>& m) {
    std::array<bool, kMouseButtons> out = m;
    for (int b = 0; b < kMouseButtons; ++b) out[b] = out[b] && !st().captured[b];
    return out;
}
}  // namespace

bool Input::getButton(std::string_view b) { return buttonState(b, st().held, uncaptured(st().mouseHeld)); }
bool Input::getButtonDown(std::string_view b) { return buttonState(b, st().down, uncaptured(st().mouseDown)); }
bool Input::getButtonUp(std::string_view b) { return buttonState(b, st().up, uncaptured(st().mouseUp)); }

Vec2 Input::mousePosition() { return st().mouse; }
bool Input::rawMouseButton(int b) { return b >= 0 && b < kMouseButtons && st().mouseHeld[b]; }
bool Input::rawMouseButtonDown(int b) { return b >= 0 && b < kMouseButtons && st().mouseDown[b]; }
bool Input::rawMouseButtonUp(int b) { return b >= 0 && b < kMouseButtons && st().mouseUp[b]; }
bool Input::getMouseButton(int b) { return rawMouseButton(b) && !st().captured[b]; }
bool Input::getMouseButtonDown(int b) { return rawMouseButtonDown(b) && !st().captured[b]; }
bool Input::getMouseButtonUp(int b) { return rawMouseButtonUp(b) && !st().captured[b]; }
void Input::captureMouseButton(int b) {
    if (b >= 0 && b < kMouseButtons && st().mouseHeld[b]) st().captured[b] = true;
}
bool Input::isMouseButtonCaptured(int b) { return b >= 0 && b < kMouseButtons && st().captured[b]; }
const std::vector<Touch>& Input::touches() { return st().touches; }

bool Input::cursorVisible() { return st().cursorVisible; }
void Input::setCursorVisible(bool v) { st().cursorVisible = v; }
bool Input::cursorLocked() { return st().cursorLocked; }
void Input::setCursorLocked(bool v) { st().cursorLocked = v; }

void Input::setKey(Key key, bool down) {
    if (key == Key::None || key == Key::Count) return;
    auto& s = st();
    int i = idx(key);
    if (s.held[i] == down) return;  // key repeat: no new edge
    s.held[i] = down;
    (down ? s.down : s.up)[i] = true;
}

void Input::setAxisOverride(std::string_view axis, std::optional<float> value) {
    auto& s = st();
    if (value && std::isfinite(*value)) s.overrides[std::string(axis)] = std::clamp(*value, -1.f, 1.f);
    else if (auto it = s.overrides.find(axis); it != s.overrides.end()) s.overrides.erase(it);
}

void Input::setMousePosition(Vec2 p) {
    if (std::isfinite(p.x) && std::isfinite(p.y)) st().mouse = p;
}
void Input::addMouseDelta(Vec2 d) {
    if (std::isfinite(d.x) && std::isfinite(d.y)) st().mouseDelta += d;
}
void Input::addScroll(float a) {
    if (std::isfinite(a)) st().scroll += a;
}

void Input::setMouseButton(int b, bool down) {
    if (b < 0 || b >= kMouseButtons) return;
    auto& s = st();
    if (s.mouseHeld[b] == down) return;
    s.mouseHeld[b] = down;
    (down ? s.mouseDown : s.mouseUp)[b] = true;
}

void Input::setTouches(std::vector<Touch> t) { st().touches = std::move(t); }

void Input::newFrame(float dt) {
    auto& s = st();
    s.down.fill(false);
    s.up.fill(false);
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
    s.mouseDelta = {0, 0};
    s.scroll = 0;
    // A captured press ends with the frame it was released in.
    for (int b = 0; b < kMouseButtons; ++b)
        if (!s.mouseHeld[b]) s.captured[b] = false;
    // Key-driven axes move towards their target at 3 units a second and snap back through 0
    // when reversed, so a tap gives a gentle input and a hold reaches full deflection.
    for (const auto& a : kKeyAxes) {
        float target = rawKeyAxis(a);
        float& v = s.smoothed[a.name];
        if (target != 0 && v * target < 0) v = 0;
        float step = 3.f * std::max(dt, 0.f);
        if (v < target) v = std::min(target, v + step);
        else if (v > target) v = std::max(target, v - step);
    }
}

void Input::reset() {
    auto& s = st();
    int w = s.width, h = s.height;
    s = State{};
    s.width = w;
    s.height = h;
}

int Screen::width() { return st().width; }
int Screen::height() { return st().height; }
void Screen::setSize(int w, int h) {
    if (w > 0 && h > 0) {
        st().width = w;
        st().height = h;
    }
}

void InputSystem::pollInput() {
    Input::newFrame(Engine::current().time().unscaledDeltaTime);
    for (auto& source : sources_) source();
}

}  // namespace kz
