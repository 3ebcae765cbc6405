// One camera's view of the scene: what it sees, in batches, and the draws that go out.
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/GLShaders.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace kz {

namespace {
// pushVertex appends exactly this many floats, and prepareBatches divides by it to turn the length
// of dyn_ into a vertex index, so the layout and this number change together.
constexpr int kDynFloats = 9;        // position 3, uv 2, colour 4
// 25 floats make a stride of 100 bytes. prepareBatches writes the model matrix first and
// drawMeshBatch finds the normal matrix at float 16.
constexpr int kInstanceFloats = 25;  // model matrix 16, normal matrix 9
// A coarser version of a mesh is drawn while its surface strays from the true shape by at most
// this many pixels on screen.
constexpr float kLodPixels = 0.5f;
// Batches of at least this many copies of a mesh of at most this many vertices are merged.
constexpr std::uint32_t kMergeInstances = 2;
// At this limit each merged copy adds 600 × 8 = 4800 floats to the view's vertices, where an
// instance adds 25.
constexpr size_t kMergeVertices = 600;

Vec4 toVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color lerpColor(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// u and w are the two texture coordinates. Vertices are not indexed, so a quad takes six calls.
void pushVertex(std::vector<float>& v, const Vec3& p, float u, float w, const Color& c) {
    v.insert(v.end(), {p.x, p.y, p.z, u, w, c.r, c.g, c.b, c.a});
}

bool isParticleShader(const std::string& s) { return s == "particleAdditive" || s == "particleAlpha"; }
}  // namespace

// ---- GL state ----

void GLBackend::useProgram(const Program& p) {
    // The cache starts at a name no program has, so the first call of a view gets through. Code
    // that binds a program by another way must reset state_.program, as litProgram does.
    if (state_.program == p.id) return;
    state_.program = p.id;
    glUseProgram(p.id);
}

void GLBackend::bindVao(GLuint vao) {
    if (state_.vao == vao) return;
    state_.vao = vao;
    glBindVertexArray(vao);
}

// The cache remembers one texture and not its unit, so it describes unit 0 alone. Select
// GL_TEXTURE0 before calling this.
void GLBackend::bindTexture(GLuint tex) {
    if (state_.texture == tex) return;
    state_.texture = tex;
    glBindTexture(GL_TEXTURE_2D, tex);
}

// 0 is opaque with depth writes, 1 is alpha blending, 2 is additive. Both blended modes stop depth
// writes but are still depth-tested, so transparent things hide behind opaque ones without hiding
// each other.
void GLBackend::setBlend(int blend) {
    if (state_.blend == blend) return;
    state_.blend = blend;
    if (blend == 0) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return;
    }
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (blend == 2)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The cached value is an int so that -1 (unknown) equals neither off nor on.
void GLBackend::setCull(bool on) {
    if (state_.cull == static_cast<int>(on)) return;
    state_.cull = on;
    if (on) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

void GLBackend::setFrontFace(GLenum face) {
    if (state_.frontFace == face) return;
    state_.frontFace = face;
    glFrontFace(face);
}

// ---- the view ----

void GLBackend::renderCamera(const Camera& cam, int tw, int th) {
    // The rectangle is x, y, width and height as fractions of the target. Both edges are rounded,
    // not the width, so neighbouring views meet without a gap: in 101 pixels, two halves become 0
    // to 51 and 51 to 101.
    const Vec4 r = cam.rect;
    const float x0 = std::clamp(r.x, 0.f, 1.f), y0 = std::clamp(r.y, 0.f, 1.f);
    const float x1 = std::clamp(r.x + r.z, 0.f, 1.f), y1 = std::clamp(r.y + r.w, 0.f, 1.f);
    const int vx = static_cast<int>(std::lround(x0 * tw)), vy = static_cast<int>(std::lround(y0 * th));
    const int vw = static_cast<int>(std::lround(x1 * tw)) - vx, vh = static_cast<int>(std::lround(y1 * th)) - vy;
    if (vw <= 0 || vh <= 0) return;
    // Nothing is assumed about what earlier code left bound: every piece of state is set afresh on
    // its first use in this view.
    state_ = StateCache{};
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor box; without it this camera's clear would
    // wipe the other cameras' parts of the target.
    glEnable(GL_SCISSOR_TEST);

    const Mat4 view = cam.worldToCameraMatrix();
    const Mat4 proj = cam.projectionMatrix();
    const Mat4 viewProj = proj * view;
    const Transform& ct = cam.transform();
    // Kept in members because collectDraws sorts by distance from the position, and buildParticles
    // and buildLine turn their quads by the position and axes.
    camPos_ = ct.position();
    camRight_ = ct.right();
    camUp_ = ct.up();

    // Stays null when no skybox is set; the view then shows the background colour cleared below.
    MaterialRef sky = cam.clearFlags == CameraClearFlags::Skybox ? RenderSettings::skybox() : nullptr;
    // A depth clear does nothing while depth writes are off, so they are turned on first.
    glDepthMask(GL_TRUE);
    if (cam.clearFlags == CameraClearFlags::Skybox || cam.clearFlags == CameraClearFlags::SolidColor) {
        const Color& b = cam.backgroundColor;
        glClearColor(b.r, b.g, b.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::DepthOnly) {
        // The colours drawn by earlier cameras stay, so this view is laid over them.
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Frustum planes (Gribb & Hartmann) for culling by bounding spheres.
    for (int i = 0; i < 3; ++i) {
        // glm indexes by column and then row, so this gathers the fourth row, which yields clip w.
        // The bounds -w <= x and x <= w become row3 + row0 >= 0 and row3 - row0 >= 0, and likewise
        // for y and z.
        const Vec4 row3(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
        const Vec4 rowi(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]);
        frustum_[i * 2] = row3 + rowi;
        frustum_[i * 2 + 1] = row3 - rowi;
    }
    // With unit normals, a plane's dot product is a distance in world units that can be compared
    // with a sphere's radius. The lower bound avoids dividing by zero for a degenerate matrix.
    for (Vec4& p : frustum_) p /= std::max(1e-12f, glm::length(Vec3(p)));

    // 8 is the size of picked_ and of the arrays in pickLights and applyMaterial, and the last
    // index of lit_ and dissolve_. Raising it means enlarging them all.
    maxLights_ = std::clamp(QualitySettings::current().pixelLightCount, 0, 8);
    // Pixels per world unit (at distance 1 for a perspective view), to pick meshes' detail.
    lodOrtho_ = cam.orthographic;
    // For a view 1080 pixels high, an orthographic size of 5 gives 540 / 5 = 108 pixels a unit. A
    // 90 degree field of view gives 540 / tan 45° = 540 at distance 1, so 54 at distance 10.
    lodScale_ = cam.orthographic ? vh * 0.5f / std::max(cam.orthographicSize, 1e-6f)
                                 : vh * 0.5f / std::tan(glm::radians(std::clamp(cam.fieldOfView, 1e-3f, 179.f)) * 0.5f);
    // The order matters: collectDraws picks from the lights gathered here, and prepareBatches
    // fills buffers for the batches collectDraws built. All three need the camera vectors, planes
    // or scales set above.
    collectLights();
    collectDraws(cam);
    prepareBatches();

    glEnable(GL_DEPTH_TEST);
    // Equal depth passes too, so a fragment lying exactly at the cleared depth is still drawn.
    glDepthFunc(GL_LEQUAL);
    drawBatches(false, viewProj);
    // The sky goes behind what is drawn so far: only where nothing opaque covers it.
    if (sky) {
        drawSky(*sky, cam, viewProj);
        // The transparent pass sets all its state again, whatever drawSky left bound.
        state_ = StateCache{};
    }
    drawBatches(true, viewProj);
    // Hands GL back with depth writes on, culling off, its default winding and no vertex array
    // bound, so that a later element buffer binding cannot alter one of ours.
    setBlend(0);
    setCull(false);
    setFrontFace(GL_CCW);
    bindVao(0);
}

// Fills sceneLights_ for this view. A light's index in it goes into the keys pickLights returns,
// so the list must not change until the view is drawn.
void GLBackend::collectLights() {
    sceneLights_.clear();
    for (const Light* l : Light::instances()) {
        if (!l->alive() || !l->isActiveAndEnabled() || l->intensity <= 0) continue;
        LightData d;
        const Color c = l->color;
        d.color = Vec4(c.r * l->intensity, c.g * l->intensity, c.b * l->intensity, l->range);
        if (l->lightType == LightType::Directional)
            d.pos = Vec4(-l->transform().forward(), 0);
        else
            d.pos = Vec4(l->transform().position(), 1);
        d.strength = l->intensity;
        sceneLights_.push_back(d);
    }
}

// Relies on collectLights. picked_ and pickedCount_ hold the result of the latest call only:
// programFor reads the count, applyMaterial the lights, so each must follow the call for its own
// item. With maxLights 0 nothing is picked and the key is 0.
std::uint64_t GLBackend::pickLights(const Vec3& center, float radius, int maxLights) {
    // Insertion into a short list, strongest first; equal strengths keep the scene's order.
    pickedCount_ = 0;
    int index[8];
    for (int li = 0; li < static_cast<int>(sceneLights_.size()); ++li) {
        const LightData& l = sceneLights_[li];
        LightData p = l;
        if (l.pos.w >= 0.5f) {
            const float d = glm::length(Vec3(l.pos) - center);
            // The light's range and the sphere's radius add up: a range of 10 reaches a sphere of
            // radius 2 up to 12 units from its centre.
            if (d > l.color.a + radius) continue;
            // This only ranks the lights; the colour sent to the shader is unchanged. Intensity 3
            // at distance 2 and intensity 8 at distance 7 both rank as 1.
            p.strength = l.strength / (1 + d);  // nearer point lights win
        } else {
            // A point light would need a strength above 1000 to come before one of these.
            p.strength = l.strength + 1000;  // directional lights first
        }
        int at = pickedCount_;
        while (at > 0 && picked_[at - 1].strength < p.strength) --at;
        // Either the list is full of lights at least as strong, or no lights are allowed.
        if (at >= maxLights) continue;
        // In a full list the weakest light falls off the end: with 4 of 4 picked and at = 1, slots
        // 1 and 2 move to 2 and 3, and the old slot 3 is lost.
        const int last = std::min(pickedCount_, maxLights - 1);
        for (int k = last; k > at; --k) {
            picked_[k] = picked_[k - 1];
            index[k] = index[k - 1];
        }
        picked_[at] = p;
        index[at] = li;
        pickedCount_ = std::min(pickedCount_ + 1, maxLights);
    }
    // One byte per light (its index + 1), nearest the strongest: two items with the same key
    // are lit by the same lights. A scene with more lights than a byte can name gets keys that
    // never match, so nothing is batched wrongly.
    std::uint64_t key = 0;
    for (int k = 0; k < pickedCount_; ++k) {
        // While items are collected, the size is the index the current item is about to get, so it
        // differs from item to item. picked_ is already complete here.
        if (index[k] >= 255) return ~0ull - static_cast<std::uint64_t>(meshInstances_.size());
        // Light 0 followed by light 2 gives 0x0103. Adding 1 keeps light 0 apart from no light,
        // and eight lights just fill the 64 bits.
        key = (key << 8) | static_cast<std::uint64_t>(index[k] + 1);
    }
    return key;
}

// For a lit mesh, pickLights must have run for the same item just before, since its count chooses
// the program.
const GLBackend::Program* GLBackend::programFor(const std::string& shader, DrawKind kind) {
    if (kind == DrawKind::Particles) return &particle_;
    if (kind == DrawKind::Line) return &dynPlain_;
    // A mesh with a particle shader uses the unlit program; collectDraws still takes its blending
    // from the shader's name. The same test there decides whether lights are picked, so keep the
    // two alike.
    if (shader == "unlit" || isParticleShader(shader) || shader == "skybox") return &unlit_;
    return litProgram(shader == "dissolve", pickedCount_);
}

const GLBackend::Program* GLBackend::litProgram(bool dissolve, int lights) {
    lights = std::clamp(lights, 0, 8);
    // A reference to a member array's slot, so the returned address stays good for
    // DrawItem::program, and mergesBatch can tell a dissolving program by where it lies.
    Program& p = (dissolve ? dissolve_ : lit_)[lights];
    if (p.id) return &p;
    const std::string defines =
        std::string(dissolve ? "#define DISSOLVE 1\n" : "") + "#define LIGHT_COUNT " + std::to_string(lights) + "\n";
    std::string error;
    if (!buildProgram(p, glsl::kMeshVS, glsl::kLitFS, defines.c_str(), error)) {
        // Compiled once without lights at start, so this is not expected; draw unlit by the
        // ambient light rather than not at all.
        log::error("Renderer: the lit shader for {} lights does not build: {}", lights, error);
        // The copy brings the program's name and its uniform locations together. Its nonzero id
        // then stops the build being tried again for every item.
        p = (dissolve ? dissolve_ : lit_)[0];
        return &p;
    }
    p.lights = lights;
    state_.program = ~0u;  // building a program binds it
    return &p;
}

// Gathers visible meshes, particle systems and lines into draws_, then has it build the batches.
// The items hold plain pointers to scene objects and indices into meshInstances_, so they serve
// this view only.
void GLBackend::collectDraws(const Camera& cam) {
    auto visible = [&](const Vec3& c, float radius) {
        // A sphere is out once it lies wholly behind one plane: at distance -3 a radius of 2 is
        // culled, a radius of 4 kept. Some spheres just outside a corner of the view still pass.
        for (const Vec4& p : frustum_)
            if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
        return true;
    };
    const std::uint32_t mask = static_cast<std::uint32_t>(cam.cullingMask);
    // Masking with 31 keeps the shift within the 32-bit mask.
    auto inMask = [&](const Component& c) { return (mask >> (c.gameObject().layer() & 31)) & 1u; };
    // An unknown replacement name is ignored and materials keep their own shaders.
    const bool replace = !cam.replacementShader.empty() && Material::isKnownShader(cam.replacementShader);

    draws_.clear();
    meshInstances_.clear();
    // Static because items keep its address until the view is drawn.
    static const Material fallback("lit");
    for (const MeshRenderer* mr : MeshRenderer::all()) {
        if (!mr->alive() || !mr->isActiveAndEnabled() || !mr->mesh || mr->mesh->indices.empty() || !inMask(*mr))
            continue;
        MeshInstance m;
        m.renderer = mr;
        m.model = mr->transform().localToWorldMatrix();
        const Vec3 bmin = mr->mesh->boundsMin(), bmax = mr->mesh->boundsMax();
        m.center = Vec3(m.model * Vec4((bmin + bmax) * 0.5f, 1));
        const Vec3 s = mr->transform().lossyScale();
        const float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        // Half the box's diagonal times the largest scale, so turning the object needs no new
        // bounds. A unit cube scaled by (1, 3, 1) gets about 0.87 × 3 = 2.6.
        m.radius = glm::length(bmax - bmin) * 0.5f * scale;
        if (!visible(m.center, m.radius)) continue;
        const float distance = glm::length(m.center - camPos_);
        // Drawn small, a round primitive goes out with fewer segments (the same shape to within
        // a fraction of a pixel).
        const Mesh* mesh = mr->mesh.get();
        if (!mesh->lods.empty()) {
            // Detail is judged at the sphere's nearest point. The near plane is the floor, as the
            // difference is zero or negative when the camera is inside the sphere.
            const float near = std::max(distance - m.radius, std::max(cam.nearClipPlane, 1e-3f));
            const float pixelsPerUnit = lodOrtho_ ? lodScale_ : lodScale_ / near;
            // The levels must run from finest to coarsest, as the search stops at the first that
            // strays too far. At 54 pixels a unit, a deviation of 0.005 is 0.27 pixels and
            // accepted; 0.02 is 1.08 and ends the search.
            for (const Mesh::Lod& l : mr->mesh->lods) {
                if (l.deviation * scale * pixelsPerUnit > kLodPixels) break;
                mesh = l.mesh.get();
            }
        }
        const Material* material = mr->sharedMaterial() ? mr->sharedMaterial().get() : &fallback;
        // A replacement changes the shader only; colours, textures and queue still come from the
        // object's own material.
        const std::string& shader = replace ? cam.replacementShader : material->shader();
        const bool lit = !(shader == "unlit" || isParticleShader(shader) || shader == "skybox");
        DrawItem it;
        it.kind = DrawKind::Mesh;
        it.source = mr;
        it.material = material;
        it.geometry = mesh;
        // Must come before programFor, which reads the count picked here. Unlit items all get key
        // 0, so lights never keep them from sharing a batch.
        it.lights = lit ? pickLights(m.center, m.radius, maxLights_) : 0;
        it.program = programFor(shader, DrawKind::Mesh);
        it.queue = material->renderQueue();
        it.blend = shader == "particleAdditive" ? 2 : it.queue >= DrawList::kTransparentQueue ? 1 : 0;
        // A mirrored transform (odd number of negative scales) turns the winding around.
        it.mirrored = glm::determinant(glm::mat3(m.model)) < 0;
        it.distance = distance;
        // Taken before the push below, so it is the index of this item's own entry.
        it.payload = static_cast<std::uint32_t>(meshInstances_.size());
        meshInstances_.push_back(m);
        draws_.add(it);
    }
    for (const ParticleSystem* ps : ParticleSystem::instances()) {
        if (!ps->alive() || !ps->isActiveAndEnabled() || ps->particles().empty() || !inMask(*ps)) continue;
        // Skipped when every particle is out of view (positions and the largest size they reach).
        const bool local = ps->simulationSpace == ParticleSimulationSpace::Local;
        const Mat4 m = local ? ps->transform().localToWorldMatrix() : Mat4(1);
        // Inverted bounds, so the first particle sets both ends; the check above guarantees there
        // is one.
        Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        float largest = 0;
        for (const Particle& p : ps->particles()) {
            lo = glm::min(lo, p.position);
            hi = glm::max(hi, p.position);
            largest = std::max(largest, std::abs(p.size));
        }
        // Size changes linearly over a lifetime, so it is never larger than at one of the two
        // ends.
        largest *= std::max(std::abs(ps->sizeOverLifetime.x), std::abs(ps->sizeOverLifetime.y));
        const Vec3 center = Vec3(m * Vec4((lo + hi) * 0.5f, 1));
        const Vec3 s = local ? ps->transform().lossyScale() : Vec3(1);
        // A quad's corner lies about 0.71 of its size from its centre, which 0.75 covers. The
        // emitter's scale spreads the positions but not the quads, so it multiplies only the first
        // part.
        const float radius =
            glm::length(hi - lo) * 0.5f * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}) + largest * 0.75f;
        // When positions or sizes give no finite radius, the system is drawn rather than culled on
        // a meaningless sphere.
        if (std::isfinite(radius) && !visible(center, radius)) continue;
        DrawItem it;
        it.kind = DrawKind::Particles;
        it.source = ps;
        it.material = ps->sharedMaterial().get();
        it.program = &particle_;
        const Material* mat = ps->sharedMaterial().get();
        it.queue = mat ? mat->renderQueue() : 3000;
        // Without a material particles are additive, whereas lines without one are alpha blended.
        it.blend = mat && mat->shader() != "particleAdditive" ? 1 : 2;
        // The whole system sorts by its emitter's position, not by where its particles have
        // drifted.
        it.distance = glm::length(ps->transform().position() - camPos_);
        draws_.add(it);
    }
    for (const LineRenderer* lr : LineRenderer::instances()) {
        if (!lr->alive() || !lr->isActiveAndEnabled() || lr->positions.size() < 2 || !inMask(*lr)) continue;
        DrawItem it;
        it.kind = DrawKind::Line;
        it.source = lr;
        it.material = lr->sharedMaterial().get();
        it.program = &dynPlain_;
        const Material* mat = lr->sharedMaterial().get();
        it.queue = mat ? mat->renderQueue() : 3000;
        if (it.queue < DrawList::kTransparentQueue) it.queue = 2999;  // lines blend at their edges: after opaque things
        it.blend = mat && mat->shader() == "particleAdditive" ? 2 : 1;
        // One point stands for the whole line in sorting: of 5 points the one at index 2, of 2
        // points the last.
        Vec3 c = lr->positions[lr->positions.size() / 2];
        c = lr->useWorldSpace ? c : lr->transform().transformPoint(c);
        it.distance = glm::length(c - camPos_);
        draws_.add(it);
    }
    draws_.build();
}

// Fills the per-view buffers in batch order: the instances' matrices, the particles' and lines'
// vertices; each batch gets its range.
void GLBackend::prepareBatches() {
    // ranges_ is matched to the batches by index, so each batch must push exactly one range, even
    // an empty one.
    instanceData_.clear();
    dyn_.clear();
    ranges_.clear();
    mergedVerts_.clear();
    mergedIndices_.clear();
    const auto& items = draws_.items();
    for (const DrawBatch& b : draws_.batches()) {
        BatchRange r;
        if (items[b.first].kind == DrawKind::Mesh && mergesBatch(b)) {
            mergeBatch(b, r);
        } else if (items[b.first].kind == DrawKind::Mesh) {
            // Counted in instances, not floats: after two instances the data holds 50 floats and
            // the next batch starts at 2.
            r.first = static_cast<GLint>(instanceData_.size() / kInstanceFloats);
            for (std::uint32_t k = b.first; k < b.first + b.count; ++k) {
                const Mat4& model = meshInstances_[items[k].payload].model;
                // The inverse transpose keeps normals perpendicular to their surface under uneven
                // scaling. The result is not of unit length: a scale of (2, 1, 1) gives (0.5, 1,
                // 1).
                const glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
                const float* mp = glm::value_ptr(model);
                const float* np = glm::value_ptr(nm);
                instanceData_.insert(instanceData_.end(), mp, mp + 16);
                instanceData_.insert(instanceData_.end(), np, np + 9);
            }
            r.count = static_cast<GLsizei>(b.count);
        } else {
            // Particles and lines share one vertex layout, so a batch may mix them. Its count is
            // however much dyn_ grew, since each source adds its own number of vertices.
            r.first = static_cast<GLint>(dyn_.size() / kDynFloats);
            for (std::uint32_t k = b.first; k < b.first + b.count; ++k) {
                if (items[k].kind == DrawKind::Particles)
                    buildParticles(*static_cast<const ParticleSystem*>(items[k].source));
                else
                    buildLine(*static_cast<const LineRenderer*>(items[k].source));
            }
            r.count = static_cast<GLsizei>(dyn_.size() / kDynFloats) - r.first;
        }
        ranges_.push_back(r);
    }
    // Each buffer is uploaded once, after all batches are laid out, so no draw waits on a partial
    // upload.
    if (!instanceData_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                     instanceData_.data(), GL_STREAM_DRAW);
    }
    if (!mergedIndices_.empty()) {
        bindVao(mergedVao_);  // the element buffer is the VAO's
        glBindBuffer(GL_ARRAY_BUFFER, mergedVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedVerts_.size() * sizeof(float)),
                     mergedVerts_.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedIndices_.size() * sizeof(std::uint32_t)),
                     mergedIndices_.data(), GL_STREAM_DRAW);
    }
    if (!dyn_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dyn_.size() * sizeof(float)), dyn_.data(),
                     GL_STREAM_DRAW);
    }
}

// Runs twice a view, each time walking all batches and taking those on its side of the transparent
// queue. Batch order is kept, which blending depends on.
void GLBackend::drawBatches(bool transparent, const Mat4& viewProj) {
    const auto& items = draws_.items();
    const auto& batches = draws_.batches();
    const Program* perView[8] = {};  // programs whose per-view uniforms are set
    int perViewCount = 0;
    for (size_t bi = 0; bi < batches.size(); ++bi) {
        const DrawBatch& b = batches[bi];
        const DrawItem& it = items[b.first];
        if ((it.queue >= DrawList::kTransparentQueue) != transparent) continue;
        const BatchRange& r = ranges_[bi];
        if (r.count <= 0) continue;
        const Program& p = *static_cast<const Program*>(it.program);
        useProgram(p);
        if (std::find(perView, perView + perViewCount, &p) == perView + perViewCount) {
            // Once the list is full, a further program has these uniforms set again for each of
            // its batches: slower, but the picture is the same.
            if (perViewCount < 8) perView[perViewCount++] = &p;
            // Uniforms go to the program in use, so useProgram comes first. A location of -1 is
            // ignored by GL, which lets one path serve programs lacking some uniforms.
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3fv(p.camPos, 1, glm::value_ptr(camPos_));
            glUniform3f(p.ambient, ambient_.r, ambient_.g, ambient_.b);
        }
        setBlend(it.blend);
        if (it.kind == DrawKind::Mesh) {
            setCull(true);
            // Unmirrored meshes show their front faces clockwise; a mirrored transform reverses
            // that, and without the switch its outside would be culled.
            setFrontFace(it.mirrored ? GL_CCW : GL_CW);
            if (p.lights > 0) {
                const MeshInstance& m = meshInstances_[it.payload];
                // picked_ still holds the lights of some other item by now. The first member can
                // speak for the batch because all its members share one light set.
                pickLights(m.center, m.radius, maxLights_);
            }
            applyMaterial(p, static_cast<const Material*>(it.material), it.kind);
            drawMeshBatch(b, r);
        } else {
            // Particles and lines are flat and may face either way, so no side is dropped.
            setCull(false);
            applyMaterial(p, static_cast<const Material*>(it.material), it.kind);
            bindVao(dynVao_);
            glDrawArrays(GL_TRIANGLES, r.first, r.count);
        }
    }
}

// Sets the uniforms and textures of the program in use; lights come from the last pickLights call.
// Values stay in a program between draws, so even unset properties are sent, lest the previous
// material's show through.
void GLBackend::applyMaterial(const Program& p, const Material* m, DrawKind kind) {
    static const Material defaults("unlit");
    const Material& mat = m ? *m : defaults;
    if (kind == DrawKind::Mesh) {
        if (p.lights > 0) {
            // Never more than the program was built for, which bounds its uniform arrays.
            const int n = std::min(pickedCount_, p.lights);
            // picked_ interleaves position, colour and strength, while GL wants each array packed
            // on its own.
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
        glUniform4fv(p.tint, 1,
                     glm::value_ptr(toVec4(mat.hasProperty("_TintColor") ? mat.getColor("_TintColor") : Color{})));
        glUniform1f(p.gloss, mat.getFloat("_Glossiness"));
        // Without the keyword emission stays black, even if the material has an emission colour.
        Color e{0, 0, 0, 1};
        if (mat.isKeywordEnabled("_Emission") || mat.isKeywordEnabled("_EMISSION")) e = mat.getColor("_EmissionColor");
        glUniform3f(p.emission, e.r, e.g, e.b);
        glUniform1f(p.dissolve, mat.getFloat("_DissolveAmount"));
        glUniform4fv(p.edgeColor, 1, glm::value_ptr(toVec4(mat.getColor("_EdgeColor"))));
        glUniform1f(p.edgeWidth, mat.getFloat("_EdgeWidth"));
        glUniform1f(p.noiseScale, mat.getFloat("_NoiseScale"));
        if (p.detail >= 0) {
            const auto d = mat.textures().find("_DetailTex");
            const GLuint detail = d != mat.textures().end() ? gpuTexture(d->second.get()) : 0;
            // Scale 0 is sent when there is no detail texture, replacing what an earlier material
            // left in the program.
            const float scale = detail ? mat.getFloat("_DetailScale") : 0.f;
            glUniform2f(p.detail, scale, mat.getFloat("_DetailDistance"));
            if (scale > 0) {
                // Bound directly on unit 1, bypassing bindTexture, whose cache describes unit 0.
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, detail);
            }
        }
    } else {
        glUniform4fv(p.color, 1, glm::value_ptr(toVec4(mat.hasProperty("_Color") ? mat.getColor("_Color") : Color{})));
        glUniform4fv(p.tint, 1,
                     glm::value_ptr(toVec4(mat.hasProperty("_TintColor") ? mat.getColor("_TintColor") : Color{})));
    }
    const GLuint tex = gpuTexture(mat.mainTexture().get());
    // Detail binding may have left unit 1 active, so unit 0 is selected before the cached bind.
    glActiveTexture(GL_TEXTURE0);
    bindTexture(tex ? tex : whiteTex_);
    glUniform1f(p.hasTex, tex ? 1.f : 0.f);
}

bool GLBackend::mergesBatch(const DrawBatch& b) const {
    const DrawItem& it = draws_.items()[b.first];
    const Mesh& mesh = *static_cast<const Mesh*>(it.geometry);
    // The dissolving surface reads its mesh's own coordinates: it stays instanced.
    const Program* p = static_cast<const Program*>(it.program);
    // Compares addresses: litProgram returns slots of dissolve_ for dissolving meshes.
    const bool dissolve = p >= dissolve_ && p < dissolve_ + 9;
    return b.count >= kMergeInstances && mesh.positions.size() <= kMergeVertices && !dissolve;
}

// Trades memory for fewer instances: each copy's vertices are transformed here and its indices
// appended, so the batch becomes one ordinary indexed draw. The range counts indices, not
// instances.
void GLBackend::mergeBatch(const DrawBatch& b, BatchRange& r) {
    const auto& items = draws_.items();
    const Mesh& mesh = *static_cast<const Mesh*>(items[b.first].geometry);
    r.merged = true;
    r.first = static_cast<GLint>(mergedIndices_.size());
    const size_t n = mesh.positions.size();
    for (std::uint32_t k = b.first; k < b.first + b.count; ++k) {
        const Mat4& model = meshInstances_[items[k].payload].model;
        const glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
        // Indices restart at 0 in every mesh, so each copy is shifted by the vertices already
        // written, 8 floats apiece. With a 24-vertex mesh, index 5 of the second copy becomes 29.
        const std::uint32_t base = static_cast<std::uint32_t>(mergedVerts_.size() / 8);
        for (size_t i = 0; i < n; ++i) {
            const Vec3 p = Vec3(model * Vec4(mesh.positions[i], 1));
            // A mesh with too few normals gets an upward one, turned with the model; missing
            // texture coordinates are zero.
            const Vec3 nn = nm * (i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0));
            const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
            mergedVerts_.insert(mergedVerts_.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y});
        }
        for (std::uint32_t index : mesh.indices) mergedIndices_.push_back(base + index);
    }
    r.count = static_cast<GLsizei>(mergedIndices_.size()) - r.first;
}

void GLBackend::drawMeshBatch(const DrawBatch& b, const BatchRange& r) {
    if (r.merged) {
        bindVao(mergedVao_);
        // The instance matrices, identity: the vertices are in the world already.
        for (int c = 0; c < 4; ++c)
            glVertexAttrib4f(4 + c, c == 0 ? 1.f : 0.f, c == 1 ? 1.f : 0.f, c == 2 ? 1.f : 0.f, c == 3 ? 1.f : 0.f);
        // The normal matrix, likewise identity. These constant attributes belong to the context,
        // not the vertex array, so they are set for each merged draw.
        for (int c = 0; c < 3; ++c)
            glVertexAttrib3f(8 + c, c == 0 ? 1.f : 0.f, c == 1 ? 1.f : 0.f, c == 2 ? 1.f : 0.f);
        // The last argument is a byte offset into the element buffer: a batch starting at index 36
        // begins at byte 144.
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(r.first) * sizeof(std::uint32_t)));
        return;
    }
    GpuMesh* g = gpuMesh(*static_cast<const Mesh*>(draws_.items()[b.first].geometry));
    bindVao(g->vao);
    // The batch's instances: the model matrix by column, then the normal matrix.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    // Neither GL 3.3 nor GLES 3.0 has a base instance argument, so a batch's start is reached by
    // shifting the attribute pointers. With first = 3 the base is byte 300, and the second matrix
    // column starts at 316.
    const size_t base = static_cast<size_t>(r.first) * stride;
    // A matrix attribute takes one location per column. Each pointer records the buffer bound at
    // the time and lives in the mesh's vertex array, so it is set anew for each batch.
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
    for (int c = 0; c < 3; ++c)
        glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + (16 + c * 3) * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr, r.count);
}

// Appends two triangles per particle, spanned by the camera's right and up axes so that the quad
// faces the view. They depend on the camera and are rebuilt for each one.
void GLBackend::buildParticles(const ParticleSystem& ps) {
    const bool local = ps.simulationSpace == ParticleSimulationSpace::Local;
    const Mat4 m = local ? ps.transform().localToWorldMatrix() : Mat4(1);
    for (const Particle& p : ps.particles()) {
        const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        // A size of 2 shrinking from 1 to 0 over its lifetime is 2 × 0.75 = 1.5 a quarter of the
        // way through.
        const float size = p.size * (ps.sizeOverLifetime.x + (ps.sizeOverLifetime.y - ps.sizeOverLifetime.x) * t);
        const Color c = mul(p.color, lerpColor(ps.colorOverLifetimeStart, ps.colorOverLifetimeEnd, t));
        // A local system's transform moves the centres only; its scale does not change the size of
        // the quads.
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

// Builds a ribbon turned towards the camera, six vertices a segment. Needs at least two points,
// which collectDraws checks.
void GLBackend::buildLine(const LineRenderer& lr) {
    const size_t n = lr.positions.size();
    // A loop of two points would run back over itself, so it is drawn open.
    const bool loop = lr.loop && n > 2;
    const Mat4 m = lr.useWorldSpace ? Mat4(1) : lr.transform().localToWorldMatrix();
    auto P = [&](size_t i) { return lr.useWorldSpace ? lr.positions[i % n] : Vec3(m * Vec4(lr.positions[i % n], 1)); };
    // A loop visits its first point again at the end to draw the closing segment; P wraps the
    // index.
    const size_t points = loop ? n + 1 : n;
    Vec3 prevL(0), prevR(0);
    Color prevC;
    for (size_t i = 0; i < points; ++i) {
        const Vec3 p = P(i);
        Vec3 tangent;
        // Inner points take the direction between their neighbours, which smooths bends. Adding n
        // before subtracting 1 keeps the unsigned index from wrapping at i = 0. In a loop the last
        // visit gets the same tangent as the first, so the seam's edges coincide.
        if (loop)
            tangent = P(i + 1) - P(i + n - 1);
        else if (i == 0)
            tangent = P(1) - P(0);
        else if (i == n - 1)
            tangent = P(n - 1) - P(n - 2);
        else
            tangent = P(i + 1) - P(i - 1);
        Vec3 toCam = camPos_ - p;
        Vec3 side = glm::cross(tangent, toCam);
        // The cross product vanishes when the neighbours coincide or the line points straight at
        // the camera; normalising it would give NaN, so the camera's right axis is used.
        if (glm::dot(side, side) < 1e-12f) side = camRight_;
        side = glm::normalize(side);
        // Width, colour and texture advance by point, not by length: 5 points give 0, 0.25, 0.5,
        // 0.75 and 1, however far apart they lie.
        const float t = points > 1 ? static_cast<float>(i) / static_cast<float>(points - 1) : 0.f;
        const float w = (lr.startWidth + (lr.endWidth - lr.startWidth) * t) * 0.5f;
        const Color c = lerpColor(lr.startColor, lr.endColor, t);
        const Vec3 L = p - side * w, R = p + side * w;
        // The first point only supplies an edge; each later one closes a quad with the edge before
        // it.
        if (i > 0) {
            const float t0 = static_cast<float>(i - 1) / static_cast<float>(points - 1);
            pushVertex(dyn_, prevL, t0, 0, prevC);
            pushVertex(dyn_, prevR, t0, 1, prevC);
            pushVertex(dyn_, R, t, 1, c);
            pushVertex(dyn_, prevL, t0, 0, prevC);
            pushVertex(dyn_, R, t, 1, c);
            pushVertex(dyn_, L, t, 0, c);
        }
        // The next segment starts from this very edge, so no gap opens at a bend.
        prevL = L;
        prevR = R;
        prevC = c;
    }
}

}  // namespace kz
