#pragma once
// Whether the game's window has the player's attention: the window backend reports focus lost
// or the window minimized (a phone app sent to the background) and focus gained or restored.
// Game code reads it through Application (isFocused, focusLosses); it lives here so the window
// backend, below the application services, can feed it.
namespace kz::appfocus {

void setFocused(bool focused);
// What the window backend reports: taken as setFocused unless window reports are off.
void windowReported(bool focused);
// Scripted runs (an input script, the pilot, timed screenshots) have nobody at the window:
// what its focus does there (parallel windowed runs take it from each other) says nothing, so
// they turn the window's reports off. Scripts still change the focus with setFocused.
void setWindowReports(bool on);
bool focused();
// How many times the game lost focus since the start: a reader that remembers the count sees
// every loss, however briefly it lasted and whenever it reads.
unsigned losses();

}  // namespace kz::appfocus
