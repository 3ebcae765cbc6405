#pragma once
// GLSL sources of the built-in shaders, written in the subset shared by GLSL 3.30 core and
// GLSL ES 3.00; the backend puts the version line (and defines) in front.
namespace kz::glsl {

inline const char* kMeshVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMat;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_local;
void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = u_normalMat * a_normal;
    v_uv = a_uv;
    v_local = a_pos;
    gl_Position = u_viewProj * w;
}
)";

inline const char* kLitFS = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_local;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
uniform float u_hasTex;
uniform vec3 u_ambient;
uniform vec3 u_emission;
uniform vec3 u_camPos;
uniform float u_gloss;
uniform int u_lightCount;
uniform vec4 u_lightPos[8];
uniform vec4 u_lightColor[8];
#ifdef DISSOLVE
uniform float u_dissolve;
uniform vec4 u_edgeColor;
uniform float u_edgeWidth;
uniform float u_noiseScale;
float hash3(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise3(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash3(i), hash3(i + vec3(1.0, 0.0, 0.0)), f.x),
                   mix(hash3(i + vec3(0.0, 1.0, 0.0)), hash3(i + vec3(1.0, 1.0, 0.0)), f.x), f.y),
               mix(mix(hash3(i + vec3(0.0, 0.0, 1.0)), hash3(i + vec3(1.0, 0.0, 1.0)), f.x),
                   mix(hash3(i + vec3(0.0, 1.0, 1.0)), hash3(i + vec3(1.0, 1.0, 1.0)), f.x), f.y), f.z);
}
#endif
out vec4 fragColor;
void main() {
    vec4 albedo = u_color;
    if (u_hasTex > 0.5) albedo *= texture(u_mainTex, v_uv);
#ifdef DISSOLVE
    float n = noise3(v_local * u_noiseScale) * 0.65 + noise3(v_local * u_noiseScale * 2.7 + 3.1) * 0.35;
    if (n < u_dissolve) discard;
    float edge = (1.0 - smoothstep(0.0, max(u_edgeWidth, 1e-4), n - u_dissolve)) * step(0.001, u_dissolve);
#endif
    vec3 N = normalize(v_normal);
    vec3 V = normalize(u_camPos - v_world);
    vec3 diffuse = u_ambient;
    vec3 specular = vec3(0.0);
    float shininess = exp2(10.0 * clamp(u_gloss, 0.0, 1.0) + 1.0);
    for (int i = 0; i < 8; ++i) {
        if (i >= u_lightCount) break;
        vec3 L;
        float att = 1.0;
        if (u_lightPos[i].w < 0.5) {
            L = u_lightPos[i].xyz;
        } else {
            vec3 d = u_lightPos[i].xyz - v_world;
            float dist = length(d);
            L = d / max(dist, 1e-4);
            float r = max(u_lightColor[i].a, 1e-4);
            float x = clamp(1.0 - (dist * dist) / (r * r), 0.0, 1.0);
            att = x * x;
        }
        float ndl = max(dot(N, L), 0.0);
        diffuse += u_lightColor[i].rgb * ndl * att;
        if (ndl > 0.0) {
            vec3 H = normalize(L + V);
            specular += u_lightColor[i].rgb * pow(max(dot(N, H), 0.0), shininess) * att * u_gloss * 0.5;
        }
    }
    vec3 c = albedo.rgb * diffuse + specular + u_emission;
#ifdef DISSOLVE
    c = mix(c, u_edgeColor.rgb * 2.0, edge);
#endif
    fragColor = vec4(c, albedo.a);
}
)";

inline const char* kUnlitFS = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_local;
uniform vec4 u_color;
uniform vec4 u_tint;
uniform sampler2D u_mainTex;
uniform float u_hasTex;
out vec4 fragColor;
void main() {
    vec4 c = u_color * u_tint;
    if (u_hasTex > 0.5) c *= texture(u_mainTex, v_uv);
    fragColor = c;
}
)";

// Particles and lines: position, texture coordinate and colour per vertex.
inline const char* kDynVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

inline const char* kDynFS = R"(
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_color;
uniform vec4 u_tint;
uniform sampler2D u_mainTex;
uniform float u_hasTex;
out vec4 fragColor;
void main() {
    vec4 c = v_color * u_tint * u_color;
#ifdef SOFT_SPRITE
    if (u_hasTex > 0.5) {
        c *= texture(u_mainTex, v_uv);
    } else {
        float d = length(v_uv * 2.0 - 1.0);
        c.a *= pow(clamp(1.0 - d, 0.0, 1.0), 1.5);
    }
#else
    if (u_hasTex > 0.5) c *= texture(u_mainTex, v_uv);
#endif
    fragColor = c;
}
)";

inline const char* kSkyVS = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFS = R"(
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_camPos;
uniform vec4 u_sky;
uniform vec4 u_horizon;
uniform vec4 u_ground;
uniform vec4 u_tint;
uniform float u_exposure;
uniform float u_rotation;
uniform sampler2D u_mainTex;
uniform float u_hasTex;
out vec4 fragColor;
void main() {
    vec4 p = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - u_camPos);
    vec3 c;
    if (u_hasTex > 0.5) {
        float u = atan(dir.x, dir.z) / 6.2831853 + 0.5 + u_rotation / 360.0;
        float v = asin(clamp(dir.y, -1.0, 1.0)) / 3.1415927 + 0.5;
        c = texture(u_mainTex, vec2(u, v)).rgb;
    } else if (dir.y >= 0.0) {
        c = mix(u_horizon.rgb, u_sky.rgb, pow(dir.y, 0.6));
    } else {
        c = mix(u_horizon.rgb, u_ground.rgb, pow(-dir.y, 0.4));
    }
    fragColor = vec4(c * u_tint.rgb * u_exposure, 1.0);
}
)";

inline const char* kOverlayVS = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

inline const char* kOverlayFS = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_mainTex;
out vec4 fragColor;
void main() {
    fragColor = v_color * texture(u_mainTex, v_uv);
}
)";

}  // namespace kz::glsl
