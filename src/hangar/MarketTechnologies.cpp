/*
 * Shows one technology on a turntable, labels and a select button that other items may share.
 * createObj() therefore rewrites all of them on each press: it loads the stored flag, fills the
 * labels, swaps the model and ends with Initaliaze(), which points the select button at this
 * component. sksAksiyon() answers that button, and eachPhysicsStep() turns the turntable once a
 * model has been placed.
 */
#include "hangar/MarketTechnologies.h"

#include "shell/Turntable.h"
#include "localization/LocalizationManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/packages/Toast.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shell/ApplicationManager.h"

namespace kz {

namespace {
std::string text(const std::string& key) { return LocalizationManager::instance.GetText(key); }
void set(const Ref<TextLabel>& label, const std::string& value) {
    if (TextLabel* l = label.get()) l->setText(value);
}
}  // namespace

// The sign starts hidden; createObj() shows it for a technology that is under construction.
void MarketTechnologies::beforeFirstFrame() {
    if (GameObject* sign = yapimAsamasi.get()) sign->setActive(false);
}

void MarketTechnologies::createObj() {
    // The skills panel and the sign are opposites: with yapimAsamasiBool true the panel is hidden
    // here and the sign is shown further down.
    if (GameObject* skills = Skills_RL.get()) skills->setActive(!yapimAsamasiBool);
    // A technology never selected has no entry and reads as 0. The flag has to be loaded before
    // Initaliaze(), which picks the button's label from it: 0 gives "use", 1 gives "selected".
    tech_selected = store().getInt(İsim, 0);
    set(isim_tv, text(İsim));
    set(Paket_tv, text(Paket));
    set(Açıklama_tv, text(Açıklama));
    GameObject* turntable = market_rotate.get();
    // Emptied before the new copy is placed, so that the previous model does not remain beside it.
    if (turntable) clearTurntable(*turntable);
    if (GameObject* sign = yapimAsamasi.get()) sign->setActive(yapimAsamasiBool);
    // Reset first, so that without a turntable or a template no earlier model is taken for this
    // one's.
    clone = {};
    if (turntable && child) clone = Ref<GameObject>(&placeOnTurntable(*turntable, *child, scale));
    Initaliaze();
}

void MarketTechnologies::Initaliaze() {
    set(fiyat_tv, "");
    if (Button* b = sks_button.get()) b->gameObject().setActive(true);
    set(sks_tv, text(tech_selected != 0 ? "selected" : "use"));
    if (Button* b = sks_button.get()) {
        // The button is shared, so whatever an earlier item attached has to go; otherwise one
        // press would select that item as well.
        b->onClick.calls.clear();
        b->onClick.removeAllListeners();
        // The listener holds a Ref and resolves it at the press, doing nothing if the component
        // can no longer be reached.
        b->onClick.addListener([self = Ref<MarketTechnologies>(this)] {
            if (MarketTechnologies* t = self.get()) t->sksAksiyon();
        });
    }
}

void MarketTechnologies::sksAksiyon() {
    if (tech_selected == 0) {
        // Written under the same key that createObj() reads, so the technology comes up as
        // selected the next time it is shown.
        store().setInt(İsim, 1);
        set(sks_tv, text("selected"));
    }
    if (tech_selected == 1) Toast::show(text("alreadyselected"), 2, ToastPosition::Bottom, 1);
}

void MarketTechnologies::eachPhysicsStep() {
    // Every technology button runs this step, so the test on clone keeps those that have placed no
    // model from adding their own turn to the shared turntable. At 50 degrees per second a step of
    // 0.02 s turns it by 1 degree.
    if (Donuyor && clone)
        if (GameObject* turntable = market_rotate.get())
            turntable->transform().rotate(Vec3(0, 1, 0), 50 * Time::deltaTime(), Space::Self);
}

void MarketTechnologies::reflect(TypeBuilder<MarketTechnologies>& t) {
    t.field("market_rotate", &MarketTechnologies::market_rotate)
        .field("child", &MarketTechnologies::child)
        .field("isim_tv", &MarketTechnologies::isim_tv)
        .field("Paket_tv", &MarketTechnologies::Paket_tv)
        .field("Açıklama_tv", &MarketTechnologies::Açıklama_tv)
        .field("fiyat_tv", &MarketTechnologies::fiyat_tv)
        .field("sks_button", &MarketTechnologies::sks_button)
        .field("sks_tv", &MarketTechnologies::sks_tv)
        .field("am", &MarketTechnologies::am)
        .field("yapimAsamasi", &MarketTechnologies::yapimAsamasi)
        .field("scale", &MarketTechnologies::scale)
        .field("İsim", &MarketTechnologies::İsim)
        .field("Paket", &MarketTechnologies::Paket)
        .state("tech_selected", &MarketTechnologies::tech_selected)
        .field("yapimAsamasiBool", &MarketTechnologies::yapimAsamasiBool)
        .field("Skills_RL", &MarketTechnologies::Skills_RL)
        .field("Donuyor", &MarketTechnologies::Donuyor)
        .state("clone", &MarketTechnologies::clone)
        .field("Açıklama", &MarketTechnologies::Açıklama)
        .op("createObj", &MarketTechnologies::createObj)
        .op("Initaliaze", &MarketTechnologies::Initaliaze)
        .op("sksAksiyon", &MarketTechnologies::sksAksiyon);
}

KZ_REGISTER_COMPONENT(MarketTechnologies);

}  // namespace kz
