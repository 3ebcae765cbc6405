#pragma once
// The component that keeps one toast on screen: it fades the toast in and out and removes its
// object once its time (unscaled) has run out. Toast::show makes these; game code only finds
// the objects by name ("Message(Clone)", "Message2(Clone)").
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class CanvasGroup;

class ToastMessage : public Component {
public:
    // Working state, dumped for tests and traces.
    double shownAt = 0;     // unscaled time the toast appeared
    float seconds = 0;      // how long it stays
    int style = 1;
    std::string text;

    // Unscaled seconds left before the toast goes.
    float remaining() const;
    // Takes the toast off screen now (the object is gone by the end of the frame).
    void dismiss();

    void eachFrame() override;

    static void reflect(TypeBuilder<ToastMessage>& t);

private:
    friend struct Toast;
    CanvasGroup* group_ = nullptr;
    bool dismissed_ = false;
};

}  // namespace kz

namespace kz {

// Shows a toast from scene data: before its first frame (after `delay` seconds of unscaled
// time) when `showOnStart`, and whenever its operation "Show" is called (a button's click).
class ShowToast : public Component {
public:
    std::string text;
    float seconds = 2;
    bool bottom = false;  // at the bottom of the screen, else centred
    int style = 1;
    bool showOnStart = false;
    float delay = 0;

    void Show();

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<ShowToast>& t);

private:
    double due_ = -1;
};

}  // namespace kz
