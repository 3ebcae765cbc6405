#pragma once
// A button of the hangar's technologies tab: pressing it shows the technology on the showroom's
// turntable with its name, package and description, and the select button marks it selected.
// The selected flag is stored under the technology's name key (İsim) and only ever grows: the
// missions' technologies read it. Its labels may be plain or rich ones (the showroom's own, so
// ships and technologies share one information panel).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>

namespace kz {

class ApplicationManager;
class Button;
class TextLabel;

class MarketTechnologies : public Component {
public:
    Ref<GameObject> market_rotate;  // the showroom's turntable
    Ref<GameObject> child;          // template of the technology's model
    Ref<TextLabel> isim_tv, Paket_tv, Açıklama_tv;
    Ref<TextLabel> fiyat_tv;        // next to the select button, shown empty
    Ref<Button> sks_button;
    Ref<TextLabel> sks_tv;          // the select button's label
    Ref<ApplicationManager> am;
    Ref<GameObject> yapimAsamasi;   // the under-construction sign
    float scale = 1;
    std::string İsim;               // name key: localization key and settings key of the flag
    std::string Paket;

private:
    int tech_selected = 0;

public:
    bool yapimAsamasiBool = true;   // under construction
    Ref<GameObject> Skills_RL;
    bool Donuyor = true;            // the turntable spins while this one is shown

private:
    Ref<GameObject> clone;

public:
    std::string Açıklama;

    void beforeFirstFrame() override;
    void eachPhysicsStep() override;

    void createObj();
    void Initaliaze();
    void sksAksiyon();

    static void reflect(TypeBuilder<MarketTechnologies>& t);
};

}  // namespace kz
