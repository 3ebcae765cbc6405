#pragma once
// The OpenGL backend behind Window (internal to platform/render: game code never includes it).
// Desktop GL 3.3 core or GLES 3.0; the shaders keep to the GLES 3.0 subset so both run them.
//
// A camera's view is drawn from a DrawList: opaque meshes that share program, material, mesh,
// winding and lights go out as one instanced draw (their transforms in a per-instance buffer
// written once per view; many copies of a small mesh as one mesh merged in world space),
// front to back; the sky after them, where nothing opaque covers it;
// then the transparent things back to front, particles and lines from one vertex buffer per
// view. GL state is only touched when it changes. The code is split by what it draws:
// GLBackend.cpp (set-up, GPU copies of meshes and textures, the frame, the overlay),
// GLScenePass.cpp (a camera's view), GLSky.cpp (the sky).
#include "platform/core/Math.h"
#include "platform/render/DrawList.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kz {

class Texture;
class Mesh;
class Material;
class Camera;
class MeshRenderer;
class LineRenderer;
class ParticleSystem;
class Light;

class GLBackend {
public:
    GLBackend();
    ~GLBackend();
    GLBackend(const GLBackend&) = delete;
    GLBackend& operator=(const GLBackend&) = delete;

    // Needs a current context. gles: the context is GLES 3.0 (shaders get "#version 300 es").
    bool init(bool gles, std::string& error);

    // Draws every camera into the default framebuffer of width × height pixels.
    void renderFrame(int width, int height);
    // Overlay quads (top-left origin pixels) queued during the frame, drawn by flushOverlay in
    // the order given, in as few draws as their textures allow (plain-colour shapes join any
    // draw); shapes wholly off the screen are left out.
    void queueOverlayQuad(const Vec4& rect, const Texture* texture, const Color& tint, const Vec4& uv);
    void queueOverlayTriangle(const Vec2 p[3], const Vec2 uv[3], const Texture* texture, const Color& tint);
    void flushOverlay(int width, int height);
    // Reads the default framebuffer's back buffer, rows bottom-up, RGBA8.
    bool readPixels(int width, int height, std::vector<std::uint8_t>& rgba);

    static GLBackend* current();

    // Uploads an asset now, ahead of its first draw (a background scene load readies what the
    // next scene shows, a few a frame, so its first frame does not upload them all at once).
    void prepare(const Texture& texture) { gpuTexture(&texture); }
    void prepare(const Mesh& mesh);

    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, color = -1, tint = -1, mainTex = -1, hasTex = -1;
        GLint ambient = -1, emission = -1, camPos = -1, gloss = -1, lightPos = -1, lightColor = -1;
        GLint dissolve = -1, edgeColor = -1, edgeWidth = -1, noiseScale = -1, detailTex = -1, detail = -1;
        GLint invViewProj = -1, sky = -1, horizon = -1, ground = -1, exposure = -1, rotation = -1, screen = -1;
        GLint faceSpan = -1;
        int lights = -1;  // lit programs: the number of lights they add up (fixed per program)
    };

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        unsigned version = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        unsigned version = 0;
    };
    // What a mesh draw needs beyond its DrawItem, found by DrawItem::payload.
    struct MeshInstance {
        const MeshRenderer* renderer;
        Mat4 model;
        Vec3 center;
        float radius;
    };
    // A batch's share of the per-view buffers: instances (meshes) or vertices (particles, lines);
    // a merged batch of small meshes: its indices in the merged index buffer.
    struct BatchRange {
        GLint first = 0;
        GLsizei count = 0;
        bool merged = false;
    };
    // GL state as last set by the scene pass, so that unchanged state is not set again.
    struct StateCache {
        GLuint program = ~0u, vao = ~0u, texture = ~0u;
        int blend = -1, cull = -1;
        GLenum frontFace = 0;
    };
    struct OverlayBatch {
        const Texture* texture;
        size_t first, count;  // vertices in overlayVerts_
        bool minified;        // some shape shows more than a texel a pixel
    };
    struct LightData {
        Vec4 pos;    // w = 0: direction towards the light; w = 1: position
        Vec4 color;  // rgb × intensity, a = range
        float strength;
    };

    bool buildProgram(Program& p, const char* vs, const char* fs, const char* defines, std::string& error);
    GpuMesh* gpuMesh(const Mesh& m);
    GLuint gpuTexture(const Texture* t);
    void releaseFreed();
    void ensureTargets(int w, int h, int samples);
    void renderCamera(const Camera& cam, int targetW, int targetH);
    // The sky (GLSky.cpp): its faces brought up to date before the views, then drawn in each.
    void prepareSky();
    void bakeSky(const Texture* picture, const Material& sky);
    static int skyFaceSize(int pictureWidth);
    void drawSky(const Material& sky, const Camera& cam, const Mat4& viewProj);
    // The scene pass (GLScenePass.cpp).
    void collectLights();
    void collectDraws(const Camera& cam);
    void prepareBatches();
    void drawBatches(bool transparent, const Mat4& viewProj);
    // The program of a shader (lit ones for the number of lights in picked_).
    const Program* programFor(const std::string& shader, DrawKind kind);
    const Program* litProgram(bool dissolve, int lights);
    void applyMaterial(const Program& p, const Material* m, DrawKind kind);
    // The lights that reach a sphere, strongest first (at most maxLights), into picked_; the
    // returned key tells sets apart (equal keys: the same lights in the same order).
    std::uint64_t pickLights(const Vec3& center, float radius, int maxLights);
    void drawMeshBatch(const DrawBatch& b, const BatchRange& r);
    // Whether a batch goes out as one merged mesh (its members' vertices moved into the world
    // here) rather than instanced: many copies of a small mesh, which a software rasteriser
    // draws far faster so (it sets up its vertex stage again for every instance).
    bool mergesBatch(const DrawBatch& b) const;
    void mergeBatch(const DrawBatch& b, BatchRange& r);
    void buildParticles(const ParticleSystem& ps);
    void buildLine(const LineRenderer& lr);
    void useProgram(const Program& p);
    void bindVao(GLuint vao);
    void bindTexture(GLuint tex);
    void setBlend(int blend);
    void setCull(bool on);
    void setFrontFace(GLenum face);

    bool gles_ = false;
    // Lit programs by light count (0..8), made when first needed.
    Program lit_[9], dissolve_[9];
    Program unlit_, particle_, dynPlain_, sky_, skyFaces_, skyBake_, overlayProg_;
    GLuint dynVao_ = 0, dynVbo_ = 0, skyVao_ = 0, overlayVao_ = 0, overlayVbo_ = 0, whiteTex_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::vector<std::uint64_t> freed_;
    // The textured sky's six faces (cube map order: +X, -X, +Y, -Y, +Z, -Z), the texels across
    // one face, and what they were baked from.
    GLuint skyFace_[6] = {}, skyBakeFbo_ = 0;
    int skyFaceTexels_ = 0;
    std::uint64_t skyFacesSource_ = 0;  // the picture's asset; 0: the plain sky's colours
    unsigned skyFacesVersion_ = 0;
    Vec4 skyFacesColors_[3] = {};  // a plain sky's sky, horizon and ground colours
    // Offscreen targets for render scale and MSAA.
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
    int targetW_ = 0, targetH_ = 0, targetSamples_ = -1;
    int maxSamples_ = 0;
    // Per-frame lists, kept between frames so steady frames do not allocate.
    std::vector<const Camera*> cameras_;
    DrawList draws_;
    std::vector<MeshInstance> meshInstances_;
    std::vector<BatchRange> ranges_;  // one per batch of draws_
    std::vector<float> instanceData_, dyn_;
    GLuint instanceVbo_ = 0;
    // Merged batches: world-space vertices (position, normal, uv) and their indices.
    std::vector<float> mergedVerts_;
    std::vector<std::uint32_t> mergedIndices_;
    GLuint mergedVao_ = 0, mergedVbo_ = 0, mergedIbo_ = 0;
    std::vector<LightData> sceneLights_;
    LightData picked_[8];
    int pickedCount_ = 0;
    StateCache state_;
    int maxLights_ = 0;
    float lodScale_ = 1;
    bool lodOrtho_ = false;
    std::vector<OverlayBatch> overlay_;
    void overlayVertex(float x, float y, float u, float v, const Color& c);
    void overlayBatch(const Texture* texture, size_t vertices, bool minified);
    // Samplers without mipmaps (clamped, repeated) for overlay draws that show no texture
    // smaller than it is: the picture is the same as with them, at a fraction of the cost.
    GLuint overlaySampler_[2] = {};
    // Whether a box of overlay pixels lies wholly off the screen of the last frame drawn.
    bool offOverlay(float x0, float y0, float x1, float y1) const;
    int overlayW_ = 0, overlayH_ = 0;
    std::vector<float> overlayVerts_;
    Vec3 camPos_{0}, camRight_{1, 0, 0}, camUp_{0, 1, 0};
    Vec4 frustum_[6];
    Color ambient_;
};

}  // namespace kz
