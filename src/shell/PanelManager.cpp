/*
 * Tracks the one open panel in m_Open and moves the UI selection along with it. Opening a panel
 * closes the current one first, and each close starts its own routine, so the old panel can finish
 * its animation while the new one is already shown. That routine learns of a reopening only
 * through the animator's "Open" bool.
 */
#include "shell/PanelManager.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Selectable.h"
#include "shell/ApplicationManager.h"

namespace kz {

void PanelManager::onEnable() {
    // Must come before OpenPanel, which addresses the bool by this hash.
    m_OpenParameterId = Animator::stringToHash(kOpenParameterName);
    if (Animator* first = initiallyOpen.get()) OpenPanel(*first);
}

void PanelManager::OpenPanel(GameObject* panel) {
    Animator* controller = panel ? panel->getComponent<Animator>() : nullptr;
    if (!controller) {
        log::error("PanelManager: {} has no animation controller to open", panel ? panel->name() : "no panel");
        return;
    }
    OpenPanel(*controller);
}

void PanelManager::OpenPanel(Animator& panel) {
    if (m_Open.get() == &panel) return;
    GameObject& go = panel.gameObject();
    go.setActive(true);
    // Read before CloseCurrent, which moves the selection back to an earlier object; read after
    // it, the player's selection at this moment would be lost.
    GameObject* selectedNow = EventSystem::currentSelectedGameObject();
    go.transform().setAsLastSibling();
    CloseCurrent();
    ApplicationManager::pencere = !ApplicationManager::pencere;
    m_PreviouslySelected = Ref<GameObject>(selectedNow);
    m_Open = Ref<Animator>(&panel);
    panel.setBool(m_OpenParameterId, true);
    Selectable* first = findFirstSelectable(go);
    // A panel with nothing to select clears the selection, so it does not stay on an object of the
    // old panel.
    EventSystem::setSelectedGameObject(first ? &first->gameObject() : nullptr);
}

void PanelManager::CloseCurrent() {
    Animator* open = m_Open.get();
    if (!open) return;
    open->setBool(m_OpenParameterId, false);
    EventSystem::setSelectedGameObject(m_PreviouslySelected.get());
    startRoutine(DisablePanelDeleyed(Ref<Animator>(open)));
    // Without this, OpenPanel would take the closing panel for the open one and return early.
    m_Open = {};
}

// Waits, at the end of each frame, until the panel's controller has reached "Closed" or the panel
// was opened again; deactivates it in the first case only.
Routine PanelManager::DisablePanelDeleyed(Ref<Animator> panel) {
    bool closedStateReached = false;
    bool wantToClose = true;
    while (!closedStateReached && wantToClose) {
        Animator* a = panel.get();
        if (!a) co_return;  // the panel went with its scene
        // During a transition the flag stays false, and the loop looks again next frame.
        if (!a->isInTransition()) closedStateReached = a->isName(kClosedStateName);
        wantToClose = !a->getBool(m_OpenParameterId);
        co_await endOfFrame();
    }
    // Both flags can change in one pass; a panel that reached "Closed" but is wanted again stays
    // active.
    if (wantToClose)
        if (Animator* a = panel.get()) a->gameObject().setActive(false);
}

void PanelManager::reflect(TypeBuilder<PanelManager>& t) {
    t.field("initiallyOpen", &PanelManager::initiallyOpen)
        .state("m_OpenParameterId", &PanelManager::m_OpenParameterId)
        .state("m_Open", &PanelManager::m_Open)
        .state("m_PreviouslySelected", &PanelManager::m_PreviouslySelected)
        .op("OpenPanel", &PanelManager::openPanelOp)
        .op("CloseCurrent", &PanelManager::CloseCurrent);
}

KZ_REGISTER_COMPONENT(PanelManager);

}  // namespace kz
