#pragma once
// Toast: a short text shown in the centre or at the bottom of the screen for a number of seconds.
// Each toast is a UI object of its own — a root canvas drawn above every other canvas, a
// background (a rounded pill) and a Text label — named "Message(Clone)" for style 1 and
// "Message2(Clone)" for style 2, so game code can find it by name. A new toast removes the ones
// on screen at once (they are inactive, so no longer found by name, from that call on).
//
// Style 1: a dark translucent pill with white text (notices: "alreadyselected", "not_ready").
// Style 2: a deep red pill with an amber rim, warm text and a padlock (refusals: a locked
// mission).
//
// Timing is unscaled time: the game stands still at time scale 0 behind its pause, result and
// game-over windows, and a toast shown there (or while a mission is frozen) must still go away
// after its seconds; in game time it would hang on screen until the game runs again. Toasts
// take no taps (what lies under them stays usable) and belong to the active scene (a scene
// load removes them). Headless runs build the same objects and keep the same time.
#include <string_view>

namespace kz {

enum class ToastPosition { Center, Bottom };

struct Toast {
    static void show(std::string_view text, float seconds, ToastPosition position = ToastPosition::Center,
                     int style = 1);
};

}  // namespace kz
