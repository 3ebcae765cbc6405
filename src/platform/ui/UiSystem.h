#pragma once
// Runs the UI: routes the pointer (mouse and every touch finger) to the top-most element under
// it, moves the selection with the arrow keys / D-pad (UiNavigation.h) and submits the selected
// element on Return / pad A, and draws every canvas over the
// 3D view at the start of the overlay pass (components' own overlay drawing comes after, on
// top). Windows that are up (ScreenWindow) own the screen: they are drawn last, over a veil
// that dims everything else, only they take the pointer, and the flight HUD (HudElement, the
// components' overlay drawing) is hidden meanwhile. Headless runs route and lay out the same
// way; only the drawing is skipped.
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/ui/NineSlice.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiNavigation.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kz {

class Canvas;
class Component;
class Dropdown;
class GameObject;
class Image;
class ScreenWindow;
class TextLabel;

class UiSystem : public EngineSystem {
public:
    SystemKind kind() const override { return SystemKind::Ui; }
    UiSystem();
    ~UiSystem() override;

    void pollInput() override;
    void beginOverlay() override;
    bool holdsComponentOverlays() const override { return hudAside_; }
    void endOverlay() override;
    void sceneUnloading() override;

    // Whether the UI shows the element now: active, not faded out, and not a HUD element
    // stepped aside for a window. (Where it is on screen is screenRectOf's business.)
    bool shows(const GameObject& element) const;
    // A window owns the screen now.
    bool windowUp() const { return !windowsUp_.empty(); }
    // The flight HUD is set aside (a window is up or its leading part is hidden).
    bool hudAside() const { return hudAside_; }

    // The top-most element under a screen point that takes the pointer, or null.
    GameObject* hitTest(Vec2 screen) const;
    // Presses and releases the pointer at the centre of an element over the next two frames,
    // as a player's tap would; false when the element is not on screen or something else
    // covers its centre.
    bool click(GameObject& element, std::string& error);

    // The selection was moved by keys since the pointer was last used: it shows a frame.
    bool keyFocus() const { return keyFocus_; }

    static UiSystem* current();

private:
    struct PointerState {
        int id = -1;
        bool down = false;
        Vec2 position, pressPosition;
        Ref<Component> pressHandler, clickHandler, dragHandler, hover;
        Ref<GameObject> pressedObject;
        Ref<Dropdown> listPressed;
        int listIndex = -1;
    };
    void route(PointerState& p, bool down, bool up, bool held, Vec2 position);
    void drawTree(GameObject& go, const UiRect& parent, float scale, float alpha, float screenH, bool window);
    void drawImage(const Image& image, const UiRect& rect, float scale, float alpha, float screenH);
    void drawLabel(const TextLabel& label, const UiRect& rect, float scale, float alpha, float screenH);
    void collectTargets(GameObject& go, const UiRect& parent, float scale, std::vector<GameObject*>& out,
                        Vec2 screen, bool insideWindow) const;
    void refreshWindows();
    // Skipped while windows are up: HUD elements, and the windows themselves in the first pass.
    bool stepsAside(const GameObject& go) const;
    Dropdown* openDropdown() const;
    // Widgets the keys can reach: shown, interactable, not part of the flight HUD, and the
    // top-most element at their centre (so nothing covers them and, while a window is up, only
    // the windows' count).
    void navigable(std::vector<NavCandidate>& out) const;
    // The element's screen rectangle when the pointer could press it now: shown and the top-most
    // element at its centre (or under one of its own children).
    std::optional<UiRect> reachableRect(const GameObject& element) const;
    void navigate(NavDirection dir);
    void drawFocus(float screenH) const;
    void sortedCanvases(std::vector<Canvas*>& out) const;

    PointerState mouse_;
    std::vector<PointerState> touches_;
    // A scripted tap: pressed in one frame, released in the next.
    struct PendingTap {
        Vec2 position;
        int stage = 0;
    };
    std::vector<PendingTap> taps_;
    mutable std::vector<Canvas*> canvases_;
    mutable std::vector<GameObject*> targets_;
    struct CachedText {
        std::string text;
        UiRect rect;
        float scale = 0, size = 0;
        int alignment = 0;
        Color color;
        bool markup = false;
        long long usedFrame = 0;
        std::vector<GlyphQuad> quads;
    };
    std::map<const TextLabel*, CachedText> textCache_;
    std::vector<TextRun> runs_;  // a label's parsed text, kept for its room
    std::vector<ScreenWindow*> windowsUp_;
    bool hudAside_ = false;
    bool keyFocus_ = false;
    std::vector<SlicePart> slices_;
    UiSystem* previous_ = nullptr;
};

}  // namespace kz
