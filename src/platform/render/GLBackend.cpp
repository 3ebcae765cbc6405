/*
 * Draws the active cameras and a queue of 2D overlay shapes with OpenGL, keeping GPU copies of
 * meshes and textures under their asset id and version. init() has to succeed before anything is
 * drawn, and the GL context must be current in the calls that touch GL, the destructor included.
 * renderFrame() drops the copies of released assets, then draws the cameras by depth, straight to
 * the window or through an offscreen target that is resolved and scaled. The queueOverlay methods
 * only store vertices and batches; flushOverlay() draws them over the window's picture and empties
 * the queue, so it belongs after renderFrame().
 */
#include "platform/render/GLBackend.h"

#include "platform/core/GameObject.h"
#include "platform/core/SmallSort.h"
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

// Writes to error only on failure, with at most 2047 characters of the driver's log. The source
// needs no length because glShaderSource reads it up to the terminating zero.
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

}  // namespace

GLBackend::GLBackend() = default;

GLBackend::~GLBackend() {
    // Another backend may have become the current one since, and must stay so.
    if (currentBackend == this) currentBackend = nullptr;
    RenderAsset::setReleaseTracking(false);
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    for (Program* p : {&unlit_, &particle_, &dynPlain_, &sky_, &skyFaces_, &skyBake_, &overlayProg_})
        if (p->id) glDeleteProgram(p->id);
    // The index is the light count, 0 to 8. Programs for counts that were not needed still have id
    // 0 and are passed over.
    for (int n = 0; n <= 8; ++n)
        for (Program* p : {&lit_[n], &dissolve_[n]})
            if (p->id) glDeleteProgram(p->id);
    if (skyFace_[0]) glDeleteTextures(6, skyFace_);
    if (overlaySampler_[0]) glDeleteSamplers(2, overlaySampler_);
    if (skyBakeFbo_) glDeleteFramebuffers(1, &skyBakeFbo_);
    // Names of 0 are ignored by these delete calls, so this also works when init() stopped
    // halfway.
    GLuint vaos[] = {dynVao_, skyVao_, overlayVao_, mergedVao_};
    glDeleteVertexArrays(4, vaos);
    GLuint bufs[] = {dynVbo_, overlayVbo_, instanceVbo_, mergedVbo_, mergedIbo_};
    glDeleteBuffers(5, bufs);
    if (whiteTex_) glDeleteTextures(1, &whiteTex_);
    // A size of 0 deletes the offscreen targets and makes no new ones.
    ensureTargets(0, 0, 0);
}

GLBackend* GLBackend::current() { return currentBackend; }

bool GLBackend::buildProgram(Program& p, const char* vs, const char* fs, const char* defines, std::string& error) {
    // The version line has to come first in a shader, so it goes ahead of the defines and the
    // shared source. The ES variant also sets a float precision, since ES fragment shaders have no
    // default one.
    const std::string head = std::string(gles_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                               : "#version 330 core\n") +
                             defines;
    GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
    // A vertex shader that fails skips the fragment shader, so error keeps the first message.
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
    // After a successful link the program holds on to its attached shaders; deleting them here
    // only marks them, and they go away with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    if (!ok) return false;
    // Programs share one set of uniform fields though none needs to have them all. A name the
    // linked program does not use gives -1, which glUniform calls ignore.
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProj = loc("u_viewProj");
    p.color = loc("u_color");
    p.tint = loc("u_tint");
    p.mainTex = loc("u_mainTex");
    p.hasTex = loc("u_hasTex");
    p.ambient = loc("u_ambient");
    p.emission = loc("u_emission");
    p.camPos = loc("u_camPos");
    p.gloss = loc("u_gloss");
    p.detailTex = loc("u_detailTex");
    p.detail = loc("u_detail");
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
    p.faceSpan = loc("u_faceSpan");
    // glUniform1i writes to the program in use, so it has to be bound first. The texture units
    // never change afterwards: the main texture is on unit 0, the detail texture on unit 1.
    glUseProgram(p.id);
    if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
    if (p.detailTex >= 0) glUniform1i(p.detailTex, 1);
    return true;
}

bool GLBackend::init(bool gles, std::string& error) {
    gles_ = gles;
    // The lit programs without lights are made now (they check the shaders compile here); the
    // others when first needed.
    if (!buildProgram(lit_[0], glsl::kMeshVS, glsl::kLitFS, "#define LIGHT_COUNT 0\n", error) ||
        !buildProgram(dissolve_[0], glsl::kMeshVS, glsl::kLitFS, "#define DISSOLVE 1\n#define LIGHT_COUNT 0\n",
                      error) ||
        !buildProgram(unlit_, glsl::kMeshVS, glsl::kUnlitFS, "", error) ||
        !buildProgram(particle_, glsl::kDynVS, glsl::kDynFS, "#define SOFT_SPRITE 1\n", error) ||
        !buildProgram(dynPlain_, glsl::kDynVS, glsl::kDynFS, "", error) ||
        !buildProgram(sky_, glsl::kSkyVS, glsl::kSkyFS, "", error) ||
        !buildProgram(skyFaces_, glsl::kSkyFaceVS, glsl::kSkyFaceFS, "", error) ||
        !buildProgram(skyBake_, glsl::kSkyBakeVS, glsl::kSkyBakeFS, "", error) ||
        !buildProgram(overlayProg_, glsl::kOverlayVS, glsl::kOverlayFS, "", error))
        return false;

    lit_[0].lights = dissolve_[0].lights = 0;
    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    // 9 floats make 36 bytes: position at 0, uv at 12, colour at 20. Attribute 1 is left out
    // because it is the normal in the mesh layout, and these vertices have none.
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
    // 32 bytes a vertex, in the order overlayVertex() writes them: position 2, uv 2, colour 4. The
    // position is in screen pixels.
    const GLsizei ostride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(4 * sizeof(float)));

    glGenBuffers(1, &instanceVbo_);
    // Merged meshes: the mesh layout, no per-instance arrays (their matrices read as identity,
    // set as constant attributes when such a batch is drawn).
    glGenVertexArrays(1, &mergedVao_);
    glGenBuffers(1, &mergedVbo_);
    glGenBuffers(1, &mergedIbo_);
    glBindVertexArray(mergedVao_);
    glBindBuffer(GL_ARRAY_BUFFER, mergedVbo_);
    // The index buffer binding is stored in the vertex array object, so it has to be made while
    // mergedVao_ is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo_);
    const GLsizei mstride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, mstride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, mstride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, mstride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Gets no attribute arrays here; a core profile still wants some vertex array object bound for
    // a draw.
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Sampler 0 clamps and sampler 1 repeats; both filter linearly from the full-size level
    // without mipmaps. While bound to a unit they override the texture's own settings, so
    // flushOverlay() can skip the mipmaps without touching the texture.
    glGenSamplers(2, overlaySampler_);
    for (int i = 0; i < 2; ++i) {
        const GLint wrap = i ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(overlaySampler_[i], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(overlaySampler_[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(overlaySampler_[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(overlaySampler_[i], GL_TEXTURE_WRAP_T, wrap);
    }
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // One check covers the setup calls above, since GL keeps an error flag until it is read.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    // Reached only when all went well, so a failed init() neither turns tracking on nor replaces
    // the current backend.
    RenderAsset::setReleaseTracking(true);
    currentBackend = this;
    return true;
}

void GLBackend::releaseFreed() {
    RenderAsset::takeReleased(freed_);
    // An id does not tell whether it was a mesh or a texture, so both maps are asked. One that is
    // in neither has no GPU copy and is passed over.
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

// Returns the GPU copy of a mesh, uploading it when it is new or its version has changed. A
// changed mesh keeps its GL names and gets new contents, so the vertex array object stays valid
// for its buffers.
GLBackend::GpuMesh* GLBackend::gpuMesh(const Mesh& m) {
    GpuMesh& g = meshes_[m.assetId()];
    if (g.vao && g.version == m.version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // Interleaves 8 floats a vertex: position, normal, uv. Positions set the vertex count; where
    // normals or uvs run short, the vertex gets an upward normal or uv 0, so the arrays may differ
    // in length.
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
    // Bound while g.vao is, which records it as this mesh's index buffer.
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
    // The per-instance matrices (pointed at the instance buffer for each batch).
    for (GLuint a = 4; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // Unbinding keeps later index buffer bindings out of this mesh's vertex array object. The
    // remembered binding is reset with it, or it would name an object that is no longer bound.
    glBindVertexArray(0);
    state_.vao = 0;
    g.count = static_cast<GLsizei>(m.indices.size());
    g.version = m.version();
    return &g;
}

// Uploads ahead of the first draw; the returned pointers are not needed. A mesh that is up to date
// costs one lookup, and each entry in lods must have a mesh, as it is dereferenced unchecked.
void GLBackend::prepare(const Mesh& mesh) {
    gpuMesh(mesh);
    for (const Mesh::Lod& l : mesh.lods) gpuMesh(*l.mesh);  // its coarser versions too
}

// Returns 0 for no texture or an empty one, and the caller picks a substitute. The texture is
// bound only when it had to be uploaded, not when the cached copy is current, so callers bind the
// returned name themselves.
GLuint GLBackend::gpuTexture(const Texture* t) {
    if (!t || t->width() <= 0) return 0;
    GpuTexture& g = textures_[t->assetId()];
    if (g.id && g.version == t->version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    const bool linear = t->filter == TextureFilter::Bilinear;
    // Built again after each upload, because the smaller levels would otherwise still show the old
    // pixels. Textures with another filter use the nearest texel and need no mipmaps.
    if (linear) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = t->version();
    state_.texture = g.id;
    return g.id;
}

// Makes the offscreen target fit a size and sample count, doing nothing when they are unchanged.
// Otherwise the old objects are deleted and made anew, since attachments of one framebuffer have
// to agree in sample count.
void GLBackend::ensureTargets(int w, int h, int samples) {
    if (w == targetW_ && h == targetH_ && samples == targetSamples_) return;
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    GLuint rbs[] = {sceneColor_, sceneDepth_, resolveColor_};
    for (GLuint r : rbs)
        if (r) glDeleteRenderbuffers(1, &r);
    // Cleared before the size check, so that after a call with size 0 no deleted name is left to
    // be used or deleted again.
    sceneFbo_ = sceneColor_ = sceneDepth_ = resolveFbo_ = resolveColor_ = 0;
    targetW_ = w;
    targetH_ = h;
    targetSamples_ = samples;
    if (w <= 0 || h <= 0) return;
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glGenRenderbuffers(1, &sceneColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    // With 0 samples this gives an ordinary single-sample buffer, so one path serves both cases.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    // An incomplete target is only reported; its objects are kept and the frame goes on.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::warning("Renderer: offscreen target {}x{} with {} samples is incomplete", w, h, samples);
    // Multisampled colour has to be resolved at equal size before it can be scaled, so it gets a
    // single-sample buffer to land in. Without samples the scene buffer is copied directly.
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
    // Stored even when the size is 0, because offOverlay() tests shapes queued later against it.
    overlayW_ = width;
    overlayH_ = height;
    if (width <= 0 || height <= 0) return;
    releaseFreed();
    const QualityLevel& q = QualitySettings::current();
    // A width of 1280 at scale 0.75 gives 960. The lower bound of 1 keeps a very small window or
    // scale from asking for an empty target.
    const int sw = std::max(1, static_cast<int>(std::lround(width * q.renderScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(height * q.renderScale)));
    const int samples = std::min(q.msaaSamples, maxSamples_);
    // The window is drawn to directly only at full scale and without samples. In that case the
    // offscreen target of an earlier frame stays as it was.
    const bool offscreen = sw != width || sh != height || samples > 0;
    if (offscreen) ensureTargets(sw, sh, samples);

    cameras_.clear();
    for (const Camera* c : Camera::instances())
        if (c->alive() && c->isActiveAndEnabled()) cameras_.push_back(c);
    // Lower depth is drawn first, so a camera with a higher depth ends up on top where their areas
    // overlap.
    stableSortSmall(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    ambient_ = RenderSettings::ambient();
    prepareSky();

    // Comes after prepareSky(), so whatever framebuffer or viewport that call leaves behind is
    // replaced before the cameras draw.
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? sceneFbo_ : 0);
    const int tw = offscreen ? sw : width, th = offscreen ? sh : height;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, tw, th);
    // glClear obeys the write masks and the scissor, so state left from earlier drawing could
    // otherwise keep parts of the old picture or depth.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (gles_) glClearDepthf(1);
    else glClearDepth(1);  // glClearDepthf is GL 4.1 on the desktop
    // The screen starts black, unless the first camera clears all of it anyway.
    const Camera* first = cameras_.empty() ? nullptr : cameras_.front();
    // The rect is x, y, width, height as fractions of the target. (0, 0, 1, 1) covers it all; (0,
    // 0, 0.5, 1) reaches only 0.5 across, so the black clear is needed.
    const bool firstClearsAll = first &&
                                (first->clearFlags == CameraClearFlags::Skybox ||
                                 first->clearFlags == CameraClearFlags::SolidColor) &&
                                first->rect.x <= 0 && first->rect.y <= 0 && first->rect.x + first->rect.z >= 1 &&
                                first->rect.y + first->rect.w >= 1;
    if (!firstClearsAll) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const Camera* c : cameras_) renderCamera(*c, tw, th);

    // A scissor left on by a camera would also cut the copies below.
    glDisable(GL_SCISSOR_TEST);
    if (offscreen) {
        GLuint src = sceneFbo_;
        // Two steps, because a multisampled source can't be scaled while it is resolved: first 1:1
        // into resolveFbo_, then from there to the window.
        if (samples > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            src = resolveFbo_;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Only colour is copied. At equal size nearest copies the pixels exactly; a scaled
        // picture, such as 960 to 1280 wide, is smoothed.
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          sw == width && sh == height ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void GLBackend::overlayVertex(float x, float y, float u, float v, const Color& c) {
    overlayVerts_.insert(overlayVerts_.end(), {x, y, u, v, c.r, c.g, c.b, c.a});
}

// Plain-colour shapes (no texture) are marked by texture coordinates below -1, which the overlay
// shader reads as "no texture": they go into whatever batch is open, so a label's backing or
// a marker's arrow does not break the run of glyphs around it.
namespace {
constexpr float kPlain = -2;
}  // namespace

// Files the vertices just appended under a batch, so it has to follow the overlayVertex() calls.
// Only the newest batch can grow, which keeps the painting order. Plain, A, plain, A, B gives two
// batches: the first four shapes with texture A, then B.
void GLBackend::overlayBatch(const Texture* texture, size_t vertices, bool minified) {
    minified = minified && texture;
    if (!overlay_.empty()) {
        OverlayBatch& last = overlay_.back();
        if (!texture || last.texture == texture || !last.texture) {
            if (texture) last.texture = texture;  // a batch of plain shapes takes the first texture
            last.count += vertices;
            // One shrunken shape is enough to make the whole batch use the texture's own
            // filtering.
            last.minified = last.minified || minified;
            return;
        }
    }
    // The vertices are already stored, so the batch starts that many before the end: with 18
    // stored and 6 of them new, first is 12.
    overlay_.push_back({texture, overlayVerts_.size() / 8 - vertices, vertices, minified});
}

namespace {
// Whether a texture drawn over a shape shows more than one texel a pixel in some direction
// (where the mipmaps would blend in a smaller level): texels per pixel along x and y, from the
// map of one triangle's pixels to its texels.
bool showsMinified(const Texture* t, const Vec2 p[3], const Vec2 uv[3]) {
    if (!t) return false;
    const Vec2 size(static_cast<float>(t->width()), static_cast<float>(t->height()));
    const Vec2 e1 = p[1] - p[0], e2 = p[2] - p[0];
    const Vec2 f1 = (uv[1] - uv[0]) * size, f2 = (uv[2] - uv[0]) * size;
    // Twice the triangle's signed area. A 64x64 texture on a 32x32 pixel quad has e1 (32, 0), e2
    // (32, 32) and det 1024; f1 (64, 0) and f2 (64, -64) then give dx (2, 0) and dy (0, -2), two
    // texels a pixel, so it is minified.
    const float det = e1.x * e2.y - e2.x * e1.y;
    if (std::abs(det) < 1e-6f) return false;  // no area: nothing drawn
    // d(texel)/dx and d(texel)/dy: the texel edges times the inverse of the pixel edges.
    const Vec2 dx = (f1 * e2.y - f2 * e1.y) / det, dy = (f2 * e1.x - f1 * e2.x) / det;
    constexpr float kOne = 1.001f;  // a texel a pixel, give or take rounding
    // Squared lengths are compared, which saves the roots. Shrinking along one screen direction is
    // enough.
    return glm::dot(dx, dx) > kOne * kOne || glm::dot(dy, dy) > kOne * kOne;
}
}  // namespace

bool GLBackend::offOverlay(float x0, float y0, float x1, float y1) const {
    // Nothing is known of the screen before the first frame: nothing is left out then.
    if (overlayW_ <= 0 || overlayH_ <= 0) return false;
    // The size is the one last given to renderFrame(). A shape that just touches an edge is kept.
    return x1 < 0 || y1 < 0 || x0 > static_cast<float>(overlayW_) || y0 > static_cast<float>(overlayH_);
}

void GLBackend::queueOverlayQuad(const Vec4& rect, const Texture* texture, const Color& c, const Vec4& uvIn) {
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.z, y1 = rect.y + rect.w;
    // A negative width or height is allowed and flips the shape, so the corners are put in order
    // for the test only.
    if (offOverlay(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1))) return;
    // Without a texture the caller's coordinates are ignored and all four become the plain-colour
    // mark.
    const Vec4 uv = texture ? uvIn : Vec4(kPlain);
    const float u0 = uv.x, v0 = uv.y, u1 = uv.z, v1 = uv.w;
    // The top edge shows vMax.
    overlayVertex(x0, y0, u0, v1, c);
    overlayVertex(x1, y0, u1, v1, c);
    overlayVertex(x1, y1, u1, v0, c);
    overlayVertex(x0, y0, u0, v1, c);
    overlayVertex(x1, y1, u1, v0, c);
    overlayVertex(x0, y1, u0, v0, c);
    // The first triangle speaks for both, as the two halves of a rectangle map pixels to texels
    // alike.
    const Vec2 corners[3] = {{x0, y0}, {x1, y0}, {x1, y1}}, uvs[3] = {{u0, v1}, {u1, v1}, {u1, v0}};
    overlayBatch(texture, 6, showsMinified(texture, corners, uvs));
}

// uv is read only when there is a texture, so plain triangles may pass null for it.
void GLBackend::queueOverlayTriangle(const Vec2 p[3], const Vec2 uv[3], const Texture* texture, const Color& c) {
    if (offOverlay(std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                   std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y})))
        return;
    for (int i = 0; i < 3; ++i)
        overlayVertex(p[i].x, p[i].y, texture ? uv[i].x : kPlain, texture ? uv[i].y : kPlain, c);
    overlayBatch(texture, 3, showsMinified(texture, p, uv));
}

void GLBackend::flushOverlay(int width, int height) {
    // With nothing to draw on, the queue is still emptied; it would otherwise grow from frame to
    // frame.
    if (overlay_.empty() || width <= 0 || height <= 0) {
        overlay_.clear();
        overlayVerts_.clear();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // Without depth testing the order of queuing alone decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that drawing over an opaque window leaves it opaque: source
    // 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlayProg_.id);
    glUniform2f(overlayProg_.screen, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    // All batches are uploaded at once and drawn as ranges of this one buffer.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVerts_.size() * sizeof(float)), overlayVerts_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const OverlayBatch& b : overlay_) {
        const GLuint t = gpuTexture(b.texture);
        // An upload inside gpuTexture() binds to the active unit, which is why unit 0 is chosen
        // before the loop. Plain batches and empty textures get the white texel.
        glBindTexture(GL_TEXTURE_2D, t ? t : whiteTex_);
        // Sampler 0 means none, so the texture's own filter and mipmaps apply. t is tested first
        // because b.texture may be null in a plain batch.
        const bool unminified = t && !b.minified && b.texture->filter == TextureFilter::Bilinear;
        glBindSampler(0, unminified ? overlaySampler_[b.texture->wrap == TextureWrap::Repeat ? 1 : 0] : 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    // A sampler left on the unit would override the settings of textures drawn there later.
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    overlay_.clear();
    overlayVerts_.clear();
}

// Reads the window's back buffer, so it has to run before the buffers are swapped, after which the
// contents are undefined. Rows come bottom first, as GL delivers them. A size of 0 or less returns
// false and leaves rgba alone.
bool GLBackend::readPixels(int width, int height, std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    // The cast comes first so that the whole product is computed in size_t and not in int.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Makes GL write rows without padding, matching the 4 bytes a pixel counted above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The default framebuffer may keep an alpha channel of its own; a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // An error left unread by an earlier GL call also gives false here.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace kz
