#pragma once
// Switches the main menu's panels with their open and close animations. A panel is shown while
// its animation controller's bool "Open" is true; closing plays out until the controller
// reaches its state "Closed", and only then is the panel's object deactivated (unless it was
// opened again meanwhile). Opening a panel closes the one open, draws the new one on top of its
// siblings and selects its first button for keys and pads.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace kz {

class Animator;

class PanelManager : public Component {
public:
    Ref<Animator> initiallyOpen;  // opened when the manager is enabled; may be empty

    void onEnable() override;

    // The panel's object (with its animation controller); nothing happens for the open one.
    void OpenPanel(GameObject* panel);
    void OpenPanel(Animator& panel);
    void CloseCurrent();

    Animator* openPanel() const { return m_Open.get(); }

    static constexpr const char* kOpenParameterName = "Open";
    static constexpr const char* kClosedStateName = "Closed";

    static void reflect(TypeBuilder<PanelManager>& t);

private:
    Routine DisablePanelDeleyed(Ref<Animator> panel);
    void openPanelOp(GameObject* panel) { OpenPanel(panel); }

    int m_OpenParameterId = 0;
    Ref<Animator> m_Open;
    Ref<GameObject> m_PreviouslySelected;
};

}  // namespace kz
