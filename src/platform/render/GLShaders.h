#pragma once
// GLSL sources of the built-in shaders, written in the subset shared by GLSL 3.30 core and
// GLSL ES 3.00; the backend puts the version line (and defines) in front.
namespace kz::glsl {

// Meshes are drawn instanced: each instance's model matrix (locations 4-7, by column) and
// normal matrix (8-10) come from the per-instance buffer.
inline const char* kMeshVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
layout(location = 8) in vec3 a_normalMat0;
layout(location = 9) in vec3 a_normalMat1;
layout(location = 10) in vec3 a_normalMat2;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_local;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 w = model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = mat3(a_normalMat0, a_normalMat1, a_normalMat2) * a_normal;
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
uniform vec4 u_lightPos[8];
uniform vec4 u_lightColor[8];
// A detail layer for surfaces seen close up (a planet): the detail map repeated u_detail.x
// times over the main map, multiplying it by twice its value, faded out beyond u_detail.y.
uniform sampler2D u_detailTex;
uniform vec2 u_detail;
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
    if (u_detail.x > 0.0) {
        float near = 1.0 - smoothstep(u_detail.y * 0.4, u_detail.y, distance(u_camPos, v_world));
        albedo.rgb *= mix(vec3(1.0), texture(u_detailTex, v_uv * u_detail.x).rgb * 2.0, near);
    }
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
    // LIGHT_COUNT is fixed per program (one for each count): a loop of known length is
    // unrolled, which software rasterisers run several times faster than a counted one.
    for (int i = 0; i < LIGHT_COUNT; ++i) {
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

// The sky. A plain one is one triangle over the whole view at the far plane, its three colours
// blended by the view direction (worked out per corner: it is linear across the screen). A
// textured one is the six faces of a cube round the eye, each with its own square picture baked
// from the equirectangular one: a plain 2D lookup a pixel, the cheapest a rasteriser has (a cube
// map would pick the face and divide for every pixel). Both go behind what is drawn so far (the
// depth range pins them to the far plane), so only uncovered pixels pay for them.
inline const char* kSkyVS = R"(
uniform mat4 u_invViewProj;
uniform vec3 u_camPos;
uniform vec2 u_rotation;  // cos and sin of the sky's turn about the up axis
out vec3 v_dir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 w = u_invViewProj * vec4(p, 1.0, 1.0);
    vec3 d = w.xyz / w.w - u_camPos;
    v_dir = vec3(d.x * u_rotation.x + d.z * u_rotation.y, d.y, d.z * u_rotation.x - d.x * u_rotation.y);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFS = R"(
in vec3 v_dir;
uniform vec4 u_sky;
uniform vec4 u_horizon;
uniform vec4 u_ground;
uniform vec4 u_tint;
uniform float u_exposure;
out vec4 fragColor;
void main() {
    vec3 c;
    vec3 dir = normalize(v_dir);
    if (dir.y >= 0.0) {
        c = mix(u_horizon.rgb, u_sky.rgb, pow(dir.y, 0.6));
    } else {
        c = mix(u_horizon.rgb, u_ground.rgb, pow(-dir.y, 0.4));
    }
    fragColor = vec4(c * u_tint.rgb * u_exposure, 1.0);
}
)";

// Face f of the cube (vertices 6f .. 6f + 5, two triangles) in the eye's frame: u_viewProj is the
// camera's rotation and a projection of directions only. u_faceSpan is the share of its picture
// the face covers (the rest is a one-texel border, so that filtering at the edges blends with
// the neighbouring face as a cube map would).
inline const char* kSkyFaceVS = R"(
uniform mat4 u_viewProj;
uniform vec2 u_rotation;
uniform float u_faceSpan;
out vec2 v_uv;
void main() {
    int face = gl_VertexID / 6;
    int k = gl_VertexID - face * 6;
    float s = (k == 1 || k == 2 || k == 4) ? 1.0 : -1.0;
    float t = (k == 2 || k == 4 || k == 5) ? 1.0 : -1.0;
    vec3 d;
    if (face == 0) d = vec3(1.0, -t, -s);
    else if (face == 1) d = vec3(-1.0, -t, s);
    else if (face == 2) d = vec3(s, 1.0, t);
    else if (face == 3) d = vec3(s, -1.0, -t);
    else if (face == 4) d = vec3(s, -t, 1.0);
    else d = vec3(-s, -t, -1.0);
    // From the sky's frame back into the world's (the sky turned about the up axis).
    vec3 w = vec3(d.x * u_rotation.x - d.z * u_rotation.y, d.y, d.x * u_rotation.y + d.z * u_rotation.x);
    v_uv = vec2(s, t) * (0.5 * u_faceSpan) + 0.5;
    gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

inline const char* kSkyFaceFS = R"(
in vec2 v_uv;
uniform sampler2D u_mainTex;
uniform vec4 u_tint;
uniform float u_exposure;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(u_mainTex, v_uv).rgb * u_tint.rgb * u_exposure, 1.0);
}
)";

// Bakes one face of the sky from the equirectangular picture (or the plain sky's colours): each texel's direction (u_size
// texels across the face, and a border of u_border texels round it that reaches past the face's
// edges), its longitude and latitude, and the picture there at full detail (the longitude wraps
// round, the latitude stops at the poles).
inline const char* kSkyBakeVS = R"(
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline const char* kSkyBakeFS = R"(
uniform sampler2D u_mainTex;
uniform int u_face;
uniform float u_size;
uniform float u_border;
uniform float u_smooth;  // 0: the picture is drawn unfiltered (nearest texel)
uniform float u_gradient;  // 1: no picture, the plain sky's three colours by the height
uniform vec4 u_sky;
uniform vec4 u_horizon;
uniform vec4 u_ground;
out vec4 fragColor;
void main() {
    vec2 st = (gl_FragCoord.xy - u_border) / u_size * 2.0 - 1.0;
    float s = st.x, t = st.y;
    vec3 d;
    if (u_face == 0) d = vec3(1.0, -t, -s);
    else if (u_face == 1) d = vec3(-1.0, -t, s);
    else if (u_face == 2) d = vec3(s, 1.0, t);
    else if (u_face == 3) d = vec3(s, -1.0, -t);
    else if (u_face == 4) d = vec3(s, -t, 1.0);
    else d = vec3(-s, -t, -1.0);
    d = normalize(d);
    if (u_gradient > 0.5) {
        vec3 g = d.y >= 0.0 ? mix(u_horizon.rgb, u_sky.rgb, pow(d.y, 0.6))
                            : mix(u_horizon.rgb, u_ground.rgb, pow(-d.y, 0.4));
        fragColor = vec4(g, 1.0);
        return;
    }
    float u = atan(d.x, d.z) / 6.2831853 + 0.5;
    float v = asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5;
    // Catmull-Rom over the 4 x 4 texels round the point: a resampling that keeps the detail
    // (a plain bilinear sample here and another one when the sky is drawn would soften it).
    ivec2 size = textureSize(u_mainTex, 0);
    if (u_smooth < 0.5) {
        ivec2 q = ivec2(floor(vec2(u, v) * vec2(size)));
        q = ivec2(q.x - size.x * (q.x / size.x), clamp(q.y, 0, size.y - 1));
        fragColor = vec4(texelFetch(u_mainTex, q, 0).rgb, 1.0);
        return;
    }
    vec2 p = vec2(u, v) * vec2(size) - 0.5;
    vec2 i0 = floor(p), f = p - i0;
    vec2 f2 = f * f, f3 = f2 * f;
    vec2 w0 = -0.5 * f3 + f2 - 0.5 * f;
    vec2 w1 = 1.5 * f3 - 2.5 * f2 + 1.0;
    vec2 w2 = -1.5 * f3 + 2.0 * f2 + 0.5 * f;
    vec2 w3 = 0.5 * f3 - 0.5 * f2;
    vec3 c = vec3(0.0);
    for (int j = 0; j < 4; ++j) {
        int y = clamp(int(i0.y) - 1 + j, 0, size.y - 1);
        float wy = j == 0 ? w0.y : j == 1 ? w1.y : j == 2 ? w2.y : w3.y;
        for (int i = 0; i < 4; ++i) {
            int x = int(i0.x) - 1 + i;
            x = x - size.x * int(floor(float(x) / float(size.x)));  // longitude wraps round
            float wx = i == 0 ? w0.x : i == 1 ? w1.x : i == 2 ? w2.x : w3.x;
            c += texelFetch(u_mainTex, ivec2(x, y), 0).rgb * (wx * wy);
        }
    }
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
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
    // Texture coordinates below -1 mark a plain-colour shape (no texture).
    vec4 t = texture(u_mainTex, v_uv);
    fragColor = v_color * (v_uv.x < -1.0 ? vec4(1.0) : t);
}
)";

}  // namespace kz::glsl
