// The sky. A textured sky's equirectangular picture is baked once (again when the picture
// changes) into the six square faces of a cube round the eye: drawing it is then a plain 2D
// lookup a pixel, with no longitude and latitude to work out, no seam where the longitude wraps
// round and no pinch at the poles. The sky is drawn after the opaque things, so covered pixels
// are skipped.
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

namespace kz {

namespace {
Vec4 toVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// A plain sky's colours, when a face's texels can hold them (0..1); others are worked out for
// every pixel.
bool plainColors(const Material& m, Vec4 out[3]) {
    const char* names[3] = {"_SkyColor", "_HorizonColor", "_GroundColor"};
    for (int i = 0; i < 3; ++i) {
        out[i] = toVec4(m.getColor(names[i]));
        for (int c = 0; c < 3; ++c)
            if (!(out[i][c] >= 0.f && out[i][c] <= 1.f)) return false;
    }
    return true;
}
// Texels across a face of a plain sky: smooth but for the bend at the horizon, which this
// keeps within a step or two of 255.
constexpr int kPlainSkyFace = 512;
}  // namespace

int GLBackend::skyFaceSize(int pictureWidth) {
    // About the picture's detail at the equator: its width spans 2 pi, a face's width pi / 2.
    const int n = static_cast<int>(std::ceil(pictureWidth / 3.14159265 / 4.0)) * 4;
    return std::clamp(n, 16, 2048);
}

void GLBackend::prepareSky() {
    bool wanted = false;
    for (const Camera* c : cameras_) wanted = wanted || c->clearFlags == CameraClearFlags::Skybox;
    if (!wanted) return;
    MaterialRef m = RenderSettings::skybox();
    if (!m) return;
    const Texture* t = m->mainTexture().get();
    if (t && t->width() > 0) {
        if (skyFace_[0] && skyFacesSource_ == t->assetId() && skyFacesVersion_ == t->version()) return;
        bakeSky(t, *m);
        return;
    }
    Vec4 colors[3];
    if (!plainColors(*m, colors)) return;
    if (skyFace_[0] && skyFacesSource_ == 0 && std::equal(colors, colors + 3, skyFacesColors_)) return;
    bakeSky(nullptr, *m);
}

void GLBackend::bakeSky(const Texture* picture, const Material& sky) {
    const GLuint source = picture ? gpuTexture(picture) : 0;
    if (picture && !source) return;
    const int n = picture ? skyFaceSize(picture->width()) : kPlainSkyFace;
    const int size = n + 2;  // a texel of border on each side
    const bool smooth = !picture || picture->filter == TextureFilter::Bilinear;
    if (!skyFace_[0]) glGenTextures(6, skyFace_);
    for (GLuint face : skyFace_) {
        glBindTexture(GL_TEXTURE_2D, face);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    if (!skyBakeFbo_) glGenFramebuffers(1, &skyBakeFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, skyBakeFbo_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, size, size);
    glUseProgram(skyBake_.id);
    glUniform1f(glGetUniformLocation(skyBake_.id, "u_size"), static_cast<float>(n));
    glUniform1f(glGetUniformLocation(skyBake_.id, "u_border"), 1.f);
    glUniform1f(glGetUniformLocation(skyBake_.id, "u_smooth"), smooth ? 1.f : 0.f);
    glUniform1f(glGetUniformLocation(skyBake_.id, "u_gradient"), picture ? 0.f : 1.f);
    Vec4 colors[3] = {};
    if (!picture) {
        plainColors(sky, colors);
        glUniform4fv(skyBake_.sky, 1, glm::value_ptr(colors[0]));
        glUniform4fv(skyBake_.horizon, 1, glm::value_ptr(colors[1]));
        glUniform4fv(skyBake_.ground, 1, glm::value_ptr(colors[2]));
    }
    const GLint face = glGetUniformLocation(skyBake_.id, "u_face");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindVertexArray(skyVao_);
    for (int f = 0; f < 6; ++f) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, skyFace_[f], 0);
        glUniform1i(face, f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (smooth)
        for (GLuint f : skyFace_) {
            glBindTexture(GL_TEXTURE_2D, f);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
    glBindTexture(GL_TEXTURE_2D, 0);
    state_ = StateCache{};
    skyFaceTexels_ = n;
    skyFacesSource_ = picture ? picture->assetId() : 0;
    skyFacesVersion_ = picture ? picture->version() : 0;
    std::copy(colors, colors + 3, skyFacesColors_);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) log::warning("Sky: baking its faces failed (OpenGL error {})", e);
}

namespace {
// The directions of face f's corners (s, t = -1 or 1), in the sky's frame (as the shader).
Vec3 faceCorner(int f, float s, float t) {
    switch (f) {
        case 0: return {1, -t, -s};
        case 1: return {-1, -t, s};
        case 2: return {s, 1, t};
        case 3: return {s, -1, -t};
        case 4: return {s, -t, 1};
        default: return {-s, -t, -1};
    }
}
}  // namespace

void GLBackend::drawSky(const Material& m, const Camera& cam, const Mat4& viewProj) {
    const Texture* t = m.mainTexture().get();
    bool textured = false;  // drawn from the baked faces
    if (t && t->width() > 0) {
        textured = skyFace_[0] && skyFacesSource_ == t->assetId();
    } else {
        Vec4 colors[3];
        textured = skyFace_[0] && skyFacesSource_ == 0 && plainColors(m, colors) &&
                   std::equal(colors, colors + 3, skyFacesColors_);
    }
    const Program& p = textured ? skyFaces_ : sky_;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(p.id);
    const float turn = glm::radians(m.getFloat("_Rotation"));
    const float cosTurn = std::cos(turn), sinTurn = std::sin(turn);
    glUniform2f(p.rotation, cosTurn, sinTurn);
    glUniform4fv(p.tint, 1, glm::value_ptr(toVec4(m.getColor("_Tint"))));
    glUniform1f(p.exposure, m.getFloat("_Exposure"));
    glBindVertexArray(skyVao_);
    if (!textured) {
        glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
        glUniform3fv(p.camPos, 1, glm::value_ptr(camPos_));
        glUniform4fv(p.sky, 1, glm::value_ptr(toVec4(m.getColor("_SkyColor"))));
        glUniform4fv(p.horizon, 1, glm::value_ptr(toVec4(m.getColor("_HorizonColor"))));
        glUniform4fv(p.ground, 1, glm::value_ptr(toVec4(m.getColor("_GroundColor"))));
        glDrawArrays(GL_TRIANGLES, 0, 3);
    } else {
        // The directions a pixel looks along are those of a perspective view with the camera's
        // turn and field of view (an orthographic camera's: the far plane's rectangle seen from
        // the eye); the cube (faces at distance 1) lies between this projection's near and far
        // planes wherever the view can see it, and the depth range puts it at the far plane.
        const float aspect = cam.aspect();
        const float tanHalf = cam.orthographic
                                  ? cam.orthographicSize / std::max(cam.farClipPlane, 1e-6f)
                                  : std::tan(glm::radians(std::clamp(cam.fieldOfView, 1e-3f, 179.f)) * 0.5f);
        const float spread = std::sqrt(1 + tanHalf * tanHalf * (1 + aspect * aspect));
        const Mat4 proj = glm::perspectiveLH_NO(2 * std::atan(tanHalf), aspect, 0.5f / spread, 2.f);
        const Mat4 skyViewProj = proj * glm::mat4_cast(glm::conjugate(cam.transform().rotation()));
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(skyViewProj));
        glUniform1f(p.faceSpan, static_cast<float>(skyFaceTexels_) / static_cast<float>(skyFaceTexels_ + 2));
        if (gles_) glDepthRangef(1, 1);
        else glDepthRange(1, 1);  // glDepthRangef is GL 4.1 on the desktop
        glActiveTexture(GL_TEXTURE0);
        for (int f = 0; f < 6; ++f) {
            // A face wholly outside one side of the view is left out.
            bool out[6] = {true, true, true, true, true, true};
            for (float s : {-1.f, 1.f})
                for (float tt : {-1.f, 1.f}) {
                    const Vec3 d = faceCorner(f, s, tt);
                    const Vec3 w(d.x * cosTurn - d.z * sinTurn, d.y, d.x * sinTurn + d.z * cosTurn);
                    const Vec4 c = skyViewProj * Vec4(w, 1);
                    for (int a = 0; a < 3; ++a) {
                        out[a * 2] = out[a * 2] && c[a] > c.w;
                        out[a * 2 + 1] = out[a * 2 + 1] && c[a] < -c.w;
                    }
                }
            if (std::find(std::begin(out), std::end(out), true) != std::end(out)) continue;
            glBindTexture(GL_TEXTURE_2D, skyFace_[f]);
            glDrawArrays(GL_TRIANGLES, f * 6, 6);
        }
        if (gles_) glDepthRangef(0, 1);
        else glDepthRange(0, 1);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace kz
