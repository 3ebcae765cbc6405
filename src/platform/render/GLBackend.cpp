#include "platform/render/GLBackend.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GLShaders.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace kz {

namespace {
GLBackend* currentBackend = nullptr;
constexpr int kDynFloats = 9;  // position 3, uv 2, colour 4

Vec4 toVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color lerpColor(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool compile(GLuint shader, const std::string& src, std::string& error) {
    const char* s = src.c_str();
    glShaderSource(shader, 1, &s, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    return false;
}

void pushVertex(std::vector<float>& v, const Vec3& p, float u, float w, const Color& c) {
    v.insert(v.end(), {p.x, p.y, p.z, u, w, c.r, c.g, c.b, c.a});
}

bool isParticleShader(const std::string& s) { return s == "particleAdditive" || s == "particleAlpha"; }
}  // namespace

GLBackend::GLBackend() = default;

GLBackend::~GLBackend() {
    if (currentBackend == this) currentBackend = nullptr;
    RenderAsset::setReleaseTracking(false);
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    for (Program* p : {&lit_, &dissolve_, &unlit_, &particle_, &dynPlain_, &sky_, &overlayProg_})
        if (p->id) glDeleteProgram(p->id);
    GLuint vaos[] = {dynVao_, skyVao_, overlayVao_};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {dynVbo_, overlayVbo_};
    glDeleteBuffers(2, bufs);
    if (whiteTex_) glDeleteTextures(1, &whiteTex_);
    ensureTargets(0, 0, 0);
}

GLBackend* GLBackend::current() { return currentBackend; }

bool GLBackend::buildProgram(Program& p, const char* vs, const char* fs, const char* defines, std::string& error) {
    const std::string head = std::string(gles_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                               : "#version 330 core\n") +
                             defines;
    GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
    bool ok = compile(v, head + vs, error) && compile(f, head + fs, error);
    if (ok) {
        p.id = glCreateProgram();
        glAttachShader(p.id, v);
        glAttachShader(p.id, f);
        glLinkProgram(p.id);
        GLint linked = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
            error = std::string("shader program does not link: ") + log;
            ok = false;
        }
    }
    glDeleteShader(v);
    glDeleteShader(f);
    if (!ok) return false;
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.model = loc("u_model");
    p.viewProj = loc("u_viewProj");
    p.normalMat = loc("u_normalMat");
    p.color = loc("u_color");
    p.tint = loc("u_tint");
    p.mainTex = loc("u_mainTex");
    p.hasTex = loc("u_hasTex");
    p.ambient = loc("u_ambient");
    p.emission = loc("u_emission");
    p.camPos = loc("u_camPos");
    p.gloss = loc("u_gloss");
    p.lightCount = loc("u_lightCount");
    p.lightPos = loc("u_lightPos");
    p.lightColor = loc("u_lightColor");
    p.dissolve = loc("u_dissolve");
    p.edgeColor = loc("u_edgeColor");
    p.edgeWidth = loc("u_edgeWidth");
    p.noiseScale = loc("u_noiseScale");
    p.invViewProj = loc("u_invViewProj");
    p.sky = loc("u_sky");
    p.horizon = loc("u_horizon");
    p.ground = loc("u_ground");
    p.exposure = loc("u_exposure");
    p.rotation = loc("u_rotation");
    p.screen = loc("u_screen");
    glUseProgram(p.id);
    if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
    return true;
}

bool GLBackend::init(bool gles, std::string& error) {
    gles_ = gles;
    if (!buildProgram(lit_, glsl::kMeshVS, glsl::kLitFS, "", error) ||
        !buildProgram(dissolve_, glsl::kMeshVS, glsl::kLitFS, "#define DISSOLVE 1\n", error) ||
        !buildProgram(unlit_, glsl::kMeshVS, glsl::kUnlitFS, "", error) ||
        !buildProgram(particle_, glsl::kDynVS, glsl::kDynFS, "#define SOFT_SPRITE 1\n", error) ||
        !buildProgram(dynPlain_, glsl::kDynVS, glsl::kDynFS, "", error) ||
        !buildProgram(sky_, glsl::kSkyVS, glsl::kSkyFS, "", error) ||
        !buildProgram(overlayProg_, glsl::kOverlayVS, glsl::kOverlayFS, "", error))
        return false;

    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    const GLsizei stride = kDynFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));

    glGenVertexArrays(1, &overlayVao_);
    glGenBuffers(1, &overlayVbo_);
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    const GLsizei ostride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(4 * sizeof(float)));

    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    RenderAsset::setReleaseTracking(true);
    currentBackend = this;
    return true;
}

void GLBackend::releaseFreed() {
    RenderAsset::takeReleased(freed_);
    for (std::uint64_t id : freed_) {
        if (auto it = meshes_.find(id); it != meshes_.end()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            meshes_.erase(it);
        }
        if (auto it = textures_.find(id); it != textures_.end()) {
            glDeleteTextures(1, &it->second.id);
            textures_.erase(it);
        }
    }
    freed_.clear();
}

GLBackend::GpuMesh* GLBackend::gpuMesh(const Mesh& m) {
    GpuMesh& g = meshes_[m.assetId()];
    if (g.vao && g.version == m.version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    std::vector<float> v;
    v.reserve(m.positions.size() * 8);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3& p = m.positions[i];
        const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m.indices.size());
    g.version = m.version();
    return &g;
}

GLuint GLBackend::gpuTexture(const Texture* t) {
    if (!t || t->width() <= 0) return 0;
    GpuTexture& g = textures_[t->assetId()];
    if (g.id && g.version == t->version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    const bool linear = t->filter == TextureFilter::Bilinear;
    if (linear) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = t->version();
    return g.id;
}

void GLBackend::ensureTargets(int w, int h, int samples) {
    if (w == targetW_ && h == targetH_ && samples == targetSamples_) return;
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    GLuint rbs[] = {sceneColor_, sceneDepth_, resolveColor_};
    for (GLuint r : rbs)
        if (r) glDeleteRenderbuffers(1, &r);
    sceneFbo_ = sceneColor_ = sceneDepth_ = resolveFbo_ = resolveColor_ = 0;
    targetW_ = w;
    targetH_ = h;
    targetSamples_ = samples;
    if (w <= 0 || h <= 0) return;
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glGenRenderbuffers(1, &sceneColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::warning("Renderer: offscreen target {}x{} with {} samples is incomplete", w, h, samples);
    if (samples > 0) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GLBackend::renderFrame(int width, int height) {
    if (width <= 0 || height <= 0) return;
    releaseFreed();
    const QualityLevel& q = QualitySettings::current();
    const int sw = std::max(1, static_cast<int>(std::lround(width * q.renderScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(height * q.renderScale)));
    const int samples = std::min(q.msaaSamples, maxSamples_);
    const bool offscreen = sw != width || sh != height || samples > 0;
    if (offscreen) ensureTargets(sw, sh, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? sceneFbo_ : 0);
    const int tw = offscreen ? sw : width, th = offscreen ? sh : height;

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, tw, th);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    if (gles_) glClearDepthf(1);
    else glClearDepth(1);  // glClearDepthf is GL 4.1 on the desktop
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    cameras_.clear();
    for (const Camera* c : Camera::instances())
        if (c->alive() && c->isActiveAndEnabled()) cameras_.push_back(c);
    std::stable_sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    ambient_ = RenderSettings::ambient();
    for (const Camera* c : cameras_) renderCamera(*c, tw, th);

    glDisable(GL_SCISSOR_TEST);
    if (offscreen) {
        GLuint src = sceneFbo_;
        if (samples > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            src = resolveFbo_;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          sw == width && sh == height ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

const GLBackend::Program* GLBackend::programFor(const std::string& shader, ItemKind kind) const {
    if (kind == ItemKind::Particles) return &particle_;
    if (kind == ItemKind::Line) return &dynPlain_;
    if (shader == "dissolve") return &dissolve_;
    if (shader == "unlit" || isParticleShader(shader) || shader == "skybox") return &unlit_;
    return &lit_;
}

void GLBackend::setBlend(int blend) {
    if (blend == 0) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return;
    }
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (blend == 2) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GLBackend::renderCamera(const Camera& cam, int tw, int th) {
    const Vec4 r = cam.rect;
    const float x0 = std::clamp(r.x, 0.f, 1.f), y0 = std::clamp(r.y, 0.f, 1.f);
    const float x1 = std::clamp(r.x + r.z, 0.f, 1.f), y1 = std::clamp(r.y + r.w, 0.f, 1.f);
    const int vx = static_cast<int>(std::lround(x0 * tw)), vy = static_cast<int>(std::lround(y0 * th));
    const int vw = static_cast<int>(std::lround(x1 * tw)) - vx, vh = static_cast<int>(std::lround(y1 * th)) - vy;
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);

    const Mat4 view = cam.worldToCameraMatrix();
    const Mat4 proj = cam.projectionMatrix();
    const Mat4 viewProj = proj * view;
    const Transform& ct = cam.transform();
    camPos_ = ct.position();
    camRight_ = ct.right();
    camUp_ = ct.up();

    MaterialRef sky = cam.clearFlags == CameraClearFlags::Skybox ? RenderSettings::skybox() : nullptr;
    glDepthMask(GL_TRUE);
    if (cam.clearFlags == CameraClearFlags::Skybox || cam.clearFlags == CameraClearFlags::SolidColor) {
        const Color& b = cam.backgroundColor;
        glClearColor(b.r, b.g, b.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (sky) drawSky(*sky, viewProj, camPos_);

    // Frustum planes (Gribb & Hartmann) for culling by bounding spheres.
    for (int i = 0; i < 3; ++i) {
        const Vec4 row3(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
        const Vec4 rowi(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]);
        frustum_[i * 2] = row3 + rowi;
        frustum_[i * 2 + 1] = row3 - rowi;
    }
    for (Vec4& p : frustum_) p /= std::max(1e-12f, glm::length(Vec3(p)));
    auto visible = [&](const Vec3& c, float radius) {
        for (const Vec4& p : frustum_)
            if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
        return true;
    };
    const std::uint32_t mask = static_cast<std::uint32_t>(cam.cullingMask);
    auto inMask = [&](const Component& c) { return (mask >> (c.gameObject().layer() & 31)) & 1u; };
    const bool replace = !cam.replacementShader.empty() && Material::isKnownShader(cam.replacementShader);

    // Lights of the scene.
    sceneLights_.clear();
    for (const Light* l : Light::instances()) {
        if (!l->alive() || !l->isActiveAndEnabled() || l->intensity <= 0) continue;
        LightData d;
        const Color c = l->color;
        d.color = Vec4(c.r * l->intensity, c.g * l->intensity, c.b * l->intensity, l->range);
        if (l->lightType == LightType::Directional) d.pos = Vec4(-l->transform().forward(), 0);
        else d.pos = Vec4(l->transform().position(), 1);
        d.strength = l->intensity;
        sceneLights_.push_back(d);
    }

    items_.clear();
    static const Material fallback("lit");
    for (const MeshRenderer* mr : MeshRenderer::all()) {
        if (!mr->alive() || !mr->isActiveAndEnabled() || !mr->mesh || mr->mesh->indices.empty() || !inMask(*mr)) continue;
        Item it{};
        it.kind = ItemKind::Mesh;
        it.source = mr;
        it.material = mr->sharedMaterial() ? mr->sharedMaterial().get() : &fallback;
        it.model = mr->transform().localToWorldMatrix();
        const Vec3 bmin = mr->mesh->boundsMin(), bmax = mr->mesh->boundsMax();
        it.center = Vec3(it.model * Vec4((bmin + bmax) * 0.5f, 1));
        const Vec3 s = mr->transform().lossyScale();
        it.radius = glm::length(bmax - bmin) * 0.5f * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        if (!visible(it.center, it.radius)) continue;
        const std::string& shader = replace ? cam.replacementShader : it.material->shader();
        it.program = programFor(shader, ItemKind::Mesh);
        it.queue = it.material->renderQueue();
        it.blend = shader == "particleAdditive" ? 2 : it.queue >= 2500 ? 1 : 0;
        it.distance = glm::length(it.center - camPos_);
        items_.push_back(it);
    }
    for (const ParticleSystem* ps : ParticleSystem::instances()) {
        if (!ps->alive() || !ps->isActiveAndEnabled() || ps->particles().empty() || !inMask(*ps)) continue;
        Item it{};
        it.kind = ItemKind::Particles;
        it.source = ps;
        it.material = ps->sharedMaterial().get();
        it.program = &particle_;
        it.queue = it.material ? it.material->renderQueue() : 3000;
        it.blend = it.material && it.material->shader() != "particleAdditive" ? 1 : 2;
        it.center = ps->transform().position();
        it.distance = glm::length(it.center - camPos_);
        items_.push_back(it);
    }
    for (const LineRenderer* lr : LineRenderer::instances()) {
        if (!lr->alive() || !lr->isActiveAndEnabled() || lr->positions.size() < 2 || !inMask(*lr)) continue;
        Item it{};
        it.kind = ItemKind::Line;
        it.source = lr;
        it.material = lr->sharedMaterial().get();
        it.program = &dynPlain_;
        it.queue = it.material ? it.material->renderQueue() : 3000;
        if (it.queue < 2500) it.queue = 2999;  // lines blend at their edges; draw them after opaque things
        it.blend = it.material && it.material->shader() == "particleAdditive" ? 2 : 1;
        Vec3 c = lr->positions[lr->positions.size() / 2];
        it.center = lr->useWorldSpace ? c : lr->transform().transformPoint(c);
        it.distance = glm::length(it.center - camPos_);
        items_.push_back(it);
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        const bool ta = a.queue >= 2500, tb = b.queue >= 2500;
        if (ta != tb) return !ta;
        if (a.queue != b.queue) return a.queue < b.queue;
        if (ta) return a.distance > b.distance;
        if (a.program != b.program) return a.program < b.program;
        return a.material < b.material;
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    const int maxLights = std::clamp(QualitySettings::current().pixelLightCount, 0, 8);
    const Program* bound = nullptr;
    for (const Item& it : items_) {
        if (it.program != bound) {
            bound = it.program;
            glUseProgram(bound->id);
            glUniformMatrix4fv(bound->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3fv(bound->camPos, 1, glm::value_ptr(camPos_));
            glUniform3f(bound->ambient, ambient_.r, ambient_.g, ambient_.b);
        }
        setBlend(it.blend);
        if (it.kind == ItemKind::Mesh) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            if (bound->lightCount >= 0) pickLights(it.center, it.radius, maxLights);
            applyMaterial(*bound, it.material, it.kind);
            drawMeshItem(it);
        } else {
            glDisable(GL_CULL_FACE);
            applyMaterial(*bound, it.material, it.kind);
            drawDynamic(it);
        }
    }
    setBlend(0);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void GLBackend::drawSky(const Material& m, const Mat4& viewProj, const Vec3& camPos) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_.id);
    const Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky_.camPos, 1, glm::value_ptr(camPos));
    glUniform4fv(sky_.sky, 1, glm::value_ptr(toVec4(m.getColor("_SkyColor"))));
    glUniform4fv(sky_.horizon, 1, glm::value_ptr(toVec4(m.getColor("_HorizonColor"))));
    glUniform4fv(sky_.ground, 1, glm::value_ptr(toVec4(m.getColor("_GroundColor"))));
    glUniform4fv(sky_.tint, 1, glm::value_ptr(toVec4(m.getColor("_Tint"))));
    glUniform1f(sky_.exposure, m.getFloat("_Exposure"));
    glUniform1f(sky_.rotation, m.getFloat("_Rotation"));
    const GLuint tex = gpuTexture(m.mainTexture().get());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex_);
    glUniform1f(sky_.hasTex, tex ? 1.f : 0.f);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void GLBackend::pickLights(const Vec3& center, float radius, int maxLights) {
    picked_.clear();
    for (const LightData& l : sceneLights_) {
        if (l.pos.w >= 0.5f) {
            const float d = glm::length(Vec3(l.pos) - center);
            if (d > l.color.a + radius) continue;
            LightData p = l;
            p.strength = l.strength / (1 + d);  // nearer point lights win
            picked_.push_back(p);
        } else {
            LightData p = l;
            p.strength = l.strength + 1000;  // directional lights first
            picked_.push_back(p);
        }
    }
    std::stable_sort(picked_.begin(), picked_.end(),
                     [](const LightData& a, const LightData& b) { return a.strength > b.strength; });
    if (static_cast<int>(picked_.size()) > maxLights) picked_.resize(maxLights);
}

void GLBackend::applyMaterial(const Program& p, const Material* m, ItemKind kind) {
    static const Material defaults("unlit");
    const Material& mat = m ? *m : defaults;
    if (kind == ItemKind::Mesh) {
        if (p.lightCount >= 0) {
            const int n = static_cast<int>(picked_.size());
            glUniform1i(p.lightCount, n);
            Vec4 pos[8], col[8];
            for (int i = 0; i < n; ++i) {
                pos[i] = picked_[i].pos;
                col[i] = picked_[i].color;
            }
            if (n > 0) {
                glUniform4fv(p.lightPos, n, glm::value_ptr(pos[0]));
                glUniform4fv(p.lightColor, n, glm::value_ptr(col[0]));
            }
        }
        // "_Color" and "_BaseColor" both tint the surface (each white unless set).
        auto orWhite = [&](const char* name) { return mat.hasProperty(name) ? mat.getColor(name) : Color{}; };
        const Color base = mul(orWhite("_Color"), orWhite("_BaseColor"));
        glUniform4fv(p.color, 1, glm::value_ptr(toVec4(base)));
        glUniform4fv(p.tint, 1, glm::value_ptr(toVec4(mat.hasProperty("_TintColor") ? mat.getColor("_TintColor") : Color{})));
        glUniform1f(p.gloss, mat.getFloat("_Glossiness"));
        Color e{0, 0, 0, 1};
        if (mat.isKeywordEnabled("_Emission") || mat.isKeywordEnabled("_EMISSION")) e = mat.getColor("_EmissionColor");
        glUniform3f(p.emission, e.r, e.g, e.b);
        glUniform1f(p.dissolve, mat.getFloat("_DissolveAmount"));
        glUniform4fv(p.edgeColor, 1, glm::value_ptr(toVec4(mat.getColor("_EdgeColor"))));
        glUniform1f(p.edgeWidth, mat.getFloat("_EdgeWidth"));
        glUniform1f(p.noiseScale, mat.getFloat("_NoiseScale"));
    } else {
        glUniform4fv(p.color, 1, glm::value_ptr(toVec4(mat.hasProperty("_Color") ? mat.getColor("_Color") : Color{})));
        glUniform4fv(p.tint, 1, glm::value_ptr(toVec4(mat.hasProperty("_TintColor") ? mat.getColor("_TintColor") : Color{})));
    }
    const GLuint tex = gpuTexture(mat.mainTexture().get());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex_);
    glUniform1f(p.hasTex, tex ? 1.f : 0.f);
}

void GLBackend::drawMeshItem(const Item& it) {
    const auto* mr = static_cast<const MeshRenderer*>(it.source);
    GpuMesh* g = gpuMesh(*mr->mesh);
    const Program& p = *it.program;
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(it.model));
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(it.model));
    glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    // A mirrored transform (odd number of negative scales) turns the winding around.
    const bool mirrored = glm::determinant(glm::mat3(it.model)) < 0;
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    glFrontFace(GL_CW);
}

void GLBackend::buildParticles(const ParticleSystem& ps) {
    dyn_.clear();
    const bool local = ps.simulationSpace == ParticleSimulationSpace::Local;
    const Mat4 m = local ? ps.transform().localToWorldMatrix() : Mat4(1);
    for (const Particle& p : ps.particles()) {
        const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        const float size = p.size * (ps.sizeOverLifetime.x + (ps.sizeOverLifetime.y - ps.sizeOverLifetime.x) * t);
        const Color c = mul(p.color, lerpColor(ps.colorOverLifetimeStart, ps.colorOverLifetimeEnd, t));
        const Vec3 center = local ? Vec3(m * Vec4(p.position, 1)) : p.position;
        const Vec3 r = camRight_ * (size * 0.5f), u = camUp_ * (size * 0.5f);
        const Vec3 a = center - r - u, b = center + r - u, cc = center + r + u, d = center - r + u;
        pushVertex(dyn_, a, 0, 0, c);
        pushVertex(dyn_, b, 1, 0, c);
        pushVertex(dyn_, cc, 1, 1, c);
        pushVertex(dyn_, a, 0, 0, c);
        pushVertex(dyn_, cc, 1, 1, c);
        pushVertex(dyn_, d, 0, 1, c);
    }
}

void GLBackend::buildLine(const LineRenderer& lr) {
    dyn_.clear();
    const size_t n = lr.positions.size();
    const bool loop = lr.loop && n > 2;
    const Mat4 m = lr.useWorldSpace ? Mat4(1) : lr.transform().localToWorldMatrix();
    auto P = [&](size_t i) { return lr.useWorldSpace ? lr.positions[i % n] : Vec3(m * Vec4(lr.positions[i % n], 1)); };
    const size_t points = loop ? n + 1 : n;
    Vec3 prevL(0), prevR(0);
    Color prevC;
    for (size_t i = 0; i < points; ++i) {
        const Vec3 p = P(i);
        Vec3 tangent;
        if (loop) tangent = P(i + 1) - P(i + n - 1);
        else if (i == 0) tangent = P(1) - P(0);
        else if (i == n - 1) tangent = P(n - 1) - P(n - 2);
        else tangent = P(i + 1) - P(i - 1);
        Vec3 toCam = camPos_ - p;
        Vec3 side = glm::cross(tangent, toCam);
        if (glm::dot(side, side) < 1e-12f) side = camRight_;
        side = glm::normalize(side);
        const float t = points > 1 ? static_cast<float>(i) / static_cast<float>(points - 1) : 0.f;
        const float w = (lr.startWidth + (lr.endWidth - lr.startWidth) * t) * 0.5f;
        const Color c = lerpColor(lr.startColor, lr.endColor, t);
        const Vec3 L = p - side * w, R = p + side * w;
        if (i > 0) {
            const float t0 = static_cast<float>(i - 1) / static_cast<float>(points - 1);
            pushVertex(dyn_, prevL, t0, 0, prevC);
            pushVertex(dyn_, prevR, t0, 1, prevC);
            pushVertex(dyn_, R, t, 1, c);
            pushVertex(dyn_, prevL, t0, 0, prevC);
            pushVertex(dyn_, R, t, 1, c);
            pushVertex(dyn_, L, t, 0, c);
        }
        prevL = L;
        prevR = R;
        prevC = c;
    }
}

void GLBackend::drawDynamic(const Item& it) {
    if (it.kind == ItemKind::Particles) buildParticles(*static_cast<const ParticleSystem*>(it.source));
    else buildLine(*static_cast<const LineRenderer*>(it.source));
    if (dyn_.empty()) return;
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dyn_.size() * sizeof(float)), dyn_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(dyn_.size() / kDynFloats));
}

void GLBackend::overlayVertex(float x, float y, float u, float v, const Color& c) {
    overlayVerts_.insert(overlayVerts_.end(), {x, y, u, v, c.r, c.g, c.b, c.a});
}

void GLBackend::overlayBatch(const Texture* texture, size_t vertices) {
    if (!overlay_.empty() && overlay_.back().texture == texture) {
        overlay_.back().count += vertices;
        return;
    }
    overlay_.push_back({texture, overlayVerts_.size() / 8 - vertices, vertices});
}

void GLBackend::queueOverlayQuad(const Vec4& rect, const Texture* texture, const Color& c, const Vec4& uv) {
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.z, y1 = rect.y + rect.w;
    const float u0 = uv.x, v0 = uv.y, u1 = uv.z, v1 = uv.w;
    // The top edge shows vMax.
    overlayVertex(x0, y0, u0, v1, c);
    overlayVertex(x1, y0, u1, v1, c);
    overlayVertex(x1, y1, u1, v0, c);
    overlayVertex(x0, y0, u0, v1, c);
    overlayVertex(x1, y1, u1, v0, c);
    overlayVertex(x0, y1, u0, v0, c);
    overlayBatch(texture, 6);
}

void GLBackend::queueOverlayTriangle(const Vec2 p[3], const Vec2 uv[3], const Texture* texture, const Color& c) {
    for (int i = 0; i < 3; ++i) overlayVertex(p[i].x, p[i].y, uv[i].x, uv[i].y, c);
    overlayBatch(texture, 3);
}

void GLBackend::flushOverlay(int width, int height) {
    if (overlay_.empty() || width <= 0 || height <= 0) {
        overlay_.clear();
        overlayVerts_.clear();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlayProg_.id);
    glUniform2f(overlayProg_.screen, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVerts_.size() * sizeof(float)), overlayVerts_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const OverlayBatch& b : overlay_) {
        const GLuint t = gpuTexture(b.texture);
        glBindTexture(GL_TEXTURE_2D, t ? t : whiteTex_);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    overlay_.clear();
    overlayVerts_.clear();
}

bool GLBackend::readPixels(int width, int height, std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The default framebuffer may keep an alpha channel of its own; a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace kz
