/*
 * Binds the fields of lights and scene settings to their reflected names and resolves sky and
 * ambient values. The getters and setters share one lookup, made afresh on each call, so disabling
 * a settings component takes effect at the next read.
 */
#include "platform/render/Light.h"

#include "platform/core/Engine.h"

namespace kz {

Light::Light() = default;
Light::~Light() = default;

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("type", &Light::lightType)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("cullingMask", &Light::cullingMask);
}

ComponentRange<Light> Light::instances() { return allComponents<Light>(); }

namespace {
struct Defaults {
    MaterialRef skybox;
    Color ambient{0.25f, 0.25f, 0.28f, 1};
};
// Built on first use, so a call made during another file's static initialisation still finds it
// constructed.
Defaults& defaults() {
    static Defaults d;
    return d;
}
}  // namespace

RenderSettings::RenderSettings() = default;
RenderSettings::~RenderSettings() = default;

void RenderSettings::reflect(TypeBuilder<RenderSettings>& t) {
    t.field("skybox", &RenderSettings::skyboxMaterial).field("ambientLight", &RenderSettings::ambientLight);
}

RenderSettings* RenderSettings::active() {
    // With two active components the first in iteration order wins, and the other's values are
    // ignored until that one is disabled.
    for (RenderSettings* r : allComponents<RenderSettings>())
        if (r->alive() && r->isActiveAndEnabled()) return r;
    return nullptr;
}

MaterialRef RenderSettings::skybox() {
    RenderSettings* r = active();
    return r ? r->skyboxMaterial : defaults().skybox;
}

void RenderSettings::setSkybox(MaterialRef m) {
    // The write goes to one place only: a sky set on the defaults is hidden, not copied, once a
    // component becomes active.
    if (RenderSettings* r = active()) r->skyboxMaterial = std::move(m);
    else defaults().skybox = std::move(m);
}

Color RenderSettings::ambient() {
    RenderSettings* r = active();
    return r ? r->ambientLight : defaults().ambient;
}

void RenderSettings::setAmbient(const Color& c) {
    if (RenderSettings* r = active()) r->ambientLight = c;
    else defaults().ambient = c;
}

KZ_REGISTER_COMPONENT(Light);
KZ_REGISTER_COMPONENT(RenderSettings);

}  // namespace kz
