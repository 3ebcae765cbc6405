#include "platform/render/Light.h"

#include "platform/render/Instances.h"

namespace kz {

Light::Light() { Instances<Light>::add(this); }
Light::~Light() { Instances<Light>::remove(this); }

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("type", &Light::lightType)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("cullingMask", &Light::cullingMask);
}

const std::vector<Light*>& Light::instances() { return Instances<Light>::list(); }

namespace {
struct Defaults {
    MaterialRef skybox;
    Color ambient{0.25f, 0.25f, 0.28f, 1};
};
Defaults& defaults() {
    static Defaults d;
    return d;
}
}  // namespace

RenderSettings::RenderSettings() { Instances<RenderSettings>::add(this); }
RenderSettings::~RenderSettings() { Instances<RenderSettings>::remove(this); }

void RenderSettings::reflect(TypeBuilder<RenderSettings>& t) {
    t.field("skybox", &RenderSettings::skyboxMaterial).field("ambientLight", &RenderSettings::ambientLight);
}

RenderSettings* RenderSettings::active() {
    for (RenderSettings* r : Instances<RenderSettings>::list())
        if (r->alive() && r->isActiveAndEnabled()) return r;
    return nullptr;
}

MaterialRef RenderSettings::skybox() {
    RenderSettings* r = active();
    return r ? r->skyboxMaterial : defaults().skybox;
}

void RenderSettings::setSkybox(MaterialRef m) {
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

}  // namespace kz
