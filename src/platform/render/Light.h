#pragma once
// Lights of the lit shaders: directional (shines along its object's forward, +Z) and point
// (from its object's position, fading out to nothing at range). Up to
// QualitySettings::current().pixelLightCount lights reach each object: the brightest
// directional ones first, then the nearest point lights.
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"
#include "platform/render/NamedEnum.h"

#include <vector>

namespace kz {

enum class LightType { Directional, Point };

inline std::span<const EnumName<LightType>> enumNames(LightType) {
    static constexpr EnumName<LightType> n[] = {{LightType::Directional, "Directional"}, {LightType::Point, "Point"}};
    return n;
}

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::LightType);

namespace kz {

class Light : public Component {
public:
    Light();
    ~Light() override;

    LightType lightType = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    int cullingMask = -1;

    static void reflect(TypeBuilder<Light>& t);
    static ComponentRange<Light> instances();
};

// The scene's render settings: its sky material (drawn by cameras that clear to Skybox) and
// ambient light. The first active RenderSettings component of the running scenes is the one in
// force; without one the defaults below apply (a cleared sky draws the camera colour).
class RenderSettings : public Component {
public:
    RenderSettings();
    ~RenderSettings() override;

    MaterialRef skyboxMaterial;
    Color ambientLight{0.25f, 0.25f, 0.28f, 1};

    static void reflect(TypeBuilder<RenderSettings>& t);

    // The settings in force.
    static MaterialRef skybox();
    // Sets the sky of the component in force (or of the defaults when there is none).
    static void setSkybox(MaterialRef material);
    static Color ambient();
    static void setAmbient(const Color& c);
    static RenderSettings* active();
};

}  // namespace kz
