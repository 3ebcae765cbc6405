#pragma once
// The OpenGL backend behind Window (internal to platform/render: game code never includes it).
// Desktop GL 3.3 core or GLES 3.0; the shaders keep to the GLES 3.0 subset so both run them.
#include "platform/core/Math.h"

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
    // Overlay quads (top-left origin pixels) queued during the frame, drawn by flushOverlay.
    void queueOverlayQuad(const Vec4& rect, const Texture* texture, const Color& tint, const Vec4& uv);
    void queueOverlayTriangle(const Vec2 p[3], const Vec2 uv[3], const Texture* texture, const Color& tint);
    void flushOverlay(int width, int height);
    // Reads the default framebuffer's back buffer, rows bottom-up, RGBA8.
    bool readPixels(int width, int height, std::vector<std::uint8_t>& rgba);

    static GLBackend* current();

    // Uploads an asset now, ahead of its first draw (a background scene load readies what the
    // next scene shows, a few a frame, so its first frame does not upload them all at once).
    void prepare(const Texture& texture) { gpuTexture(&texture); }
    void prepare(const Mesh& mesh) { gpuMesh(mesh); }

    struct Program {
        GLuint id = 0;
        GLint model = -1, viewProj = -1, normalMat = -1, color = -1, tint = -1, mainTex = -1, hasTex = -1;
        GLint ambient = -1, emission = -1, camPos = -1, gloss = -1, lightCount = -1, lightPos = -1, lightColor = -1;
        GLint dissolve = -1, edgeColor = -1, edgeWidth = -1, noiseScale = -1;
        GLint invViewProj = -1, sky = -1, horizon = -1, ground = -1, exposure = -1, rotation = -1, screen = -1;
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
    enum class ItemKind { Mesh, Particles, Line };
    struct Item {
        ItemKind kind;
        const void* source;
        const Material* material;
        const Program* program;
        int queue;
        float distance;
        Mat4 model;
        Vec3 center;
        float radius;
        int blend;  // 0 opaque, 1 alpha, 2 additive
    };
    struct OverlayBatch {
        const Texture* texture;
        size_t first, count;  // vertices in overlayVerts_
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
    void drawSky(const Material& sky, const Mat4& viewProj, const Vec3& camPos);
    const Program* programFor(const std::string& shader, ItemKind kind) const;
    void applyMaterial(const Program& p, const Material* m, ItemKind kind);
    void pickLights(const Vec3& center, float radius, int maxLights);
    void drawMeshItem(const Item& it);
    void drawDynamic(const Item& it);
    void buildParticles(const ParticleSystem& ps);
    void buildLine(const LineRenderer& lr);
    void setBlend(int blend);

    bool gles_ = false;
    Program lit_, dissolve_, unlit_, particle_, dynPlain_, sky_, overlayProg_;
    GLuint dynVao_ = 0, dynVbo_ = 0, skyVao_ = 0, overlayVao_ = 0, overlayVbo_ = 0, whiteTex_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::vector<std::uint64_t> freed_;
    // Offscreen targets for render scale and MSAA.
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
    int targetW_ = 0, targetH_ = 0, targetSamples_ = -1;
    int maxSamples_ = 0;
    // Per-frame lists, kept between frames so steady frames do not allocate.
    std::vector<const Camera*> cameras_;
    std::vector<Item> items_;
    std::vector<LightData> sceneLights_, picked_;
    std::vector<float> dyn_;
    std::vector<OverlayBatch> overlay_;
    void overlayVertex(float x, float y, float u, float v, const Color& c);
    void overlayBatch(const Texture* texture, size_t vertices);
    std::vector<float> overlayVerts_;
    Vec3 camPos_{0}, camRight_{1, 0, 0}, camUp_{0, 1, 0};
    Vec4 frustum_[6];
    Color ambient_;
};

}  // namespace kz
