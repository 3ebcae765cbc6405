#pragma once
// Windows that own the screen while they are up — a briefing, the pause, result and game-over
// windows, a quit dialog — and the flight HUD that steps aside for them.
//
// A window is up while it is active, not faded out and on screen (the centre of its rectangle
// inside the screen: the game brings its windows to local position (0, 0, 0) and parks them
// off screen, or shows and hides them by activation). While any window is
// up the UI system lays a dark veil over the game, draws the windows above everything else,
// lets only them take the pointer, and hides the HUD: every element marked HudElement, and the
// components' own overlay drawing (the virtual pointer, target markers). Nothing is activated
// or moved for this: the game's own showing and hiding stays as it is.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <vector>

namespace kz {

class World;

class ScreenWindow : public Component {
public:
    float dim = 0.6f;  // how dark the veil over the game is while this window is up, 0..1

    bool isUp() const;
    // The windows up in the world, by their canvas's sorting order, then in creation order
    // (drawn in that order, the last on top).
    static void windowsUp(const World& world, std::vector<ScreenWindow*>& out);
    static bool anyUp(const World& world);

    static void reflect(TypeBuilder<ScreenWindow>& t);
};

// Marks a part of the flight HUD (a canvas or any element): it is not drawn and takes no
// pointer while a window is up. The HUD's main part `leads` it (the ship's HUD canvas, which
// the game hides in briefings, pauses and endings): while a leading element is hidden, every
// other HUD element and the components' overlay drawing (pointer, markers) are hidden too.
class HudElement : public Component {
public:
    bool leads = false;

    // The flight HUD is set aside: a window is up, or a leading HUD element is hidden.
    static bool hudSetAside(const World& world);

    static void reflect(TypeBuilder<HudElement>& t) { t.field("leads", &HudElement::leads); }
};

}  // namespace kz
