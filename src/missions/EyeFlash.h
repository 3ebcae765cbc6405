#pragma once
// A glowing part whose tint flares up every few seconds (the boss's eye): its own material's
// "_TintColor" is (1, 1, 1, alpha); every `repeatRate` seconds (the first after 5 s) the alpha
// rises at `flashSpeed` a second for 2 s, then falls back to about 0 at the same rate. Alphas
// above 1 are passed on as they are, so a flash brightens the part past its plain colour.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace kz {

class Material;

class EyeFlash : public Component {
public:
    Color flashColor{0.4f, 0.4f, 0.4f, 0};  // the tint at the start; then the last tint set

private:
    Material* mat = nullptr;  // the part's own copy

public:
    float flashSpeed = 5;   // alpha change per second
    float repeatRate = 10;  // seconds between flashes

private:
    bool flashBool = false;  // rising
    float alpha = 0;

public:
    static constexpr float kFirstFlash = 5;
    static constexpr double kRiseSeconds = 2;
    static constexpr float kMostAlpha = 255;

    void beforeFirstFrame() override;
    void eachFrame() override;
    void Flash();

    float tint() const { return alpha; }
    bool rising() const { return flashBool; }

    static void reflect(TypeBuilder<EyeFlash>& t);

private:
    Routine ColorReset();
};

}  // namespace kz
