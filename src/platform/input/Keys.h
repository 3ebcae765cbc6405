#pragma once
// The keyboard keys game code can read, and their names as input settings and input scripts
// write them ("W", "Escape", "LeftControl"). The phone's back key is the escape key: the window
// backend delivers it as Key::Escape and the name "Back" reads as Escape too.
#include <optional>
#include <string_view>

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

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);

}  // namespace kz
