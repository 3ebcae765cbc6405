#pragma once
// Whether the game's window has the player's attention: the window backend reports focus lost
// or the window minimized (a phone app sent to the background) and focus gained or restored.
// Game code reads it through Application (isFocused, focusLosses); it lives here so the window
// backend, below the application services, can feed it.
namespace kz::appfocus {

void setFocused(bool focused);
bool focused();
// How many times the game lost focus since the start: a reader that remembers the count sees
// every loss, however briefly it lasted and whenever it reads.
unsigned losses();

}  // namespace kz::appfocus
