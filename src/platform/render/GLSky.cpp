// The sky. A textured sky's equirectangular picture is baked once into a cube map (again when
// the picture changes): looking it up costs one filtered fetch a pixel, with no longitude and
// latitude to work out, and a cube map has no seam where the longitude wraps round and no
// pinch at the poles. The sky is drawn after the opaque things, so covered pixels are skipped.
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
    const Texture* t = m ? m->mainTexture().get() : nullptr;
    if (!t || t->width() <= 0) return;
    if (skyCube_ && skyCubeSource_ == t->assetId() && skyCubeVersion_ == t->version()) return;
    bakeSky(*t);
}

void GLBackend::bakeSky(const Texture& picture) {
    const GLuint source = gpuTexture(&picture);
    if (!source) return;
    const int n = skyFaceSize(picture.width());
    const bool smooth = picture.filter == TextureFilter::Bilinear;
    if (!skyCube_) glGenTextures(1, &skyCube_);
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyCube_);
    for (int f = 0; f < 6; ++f)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_CUBE_MAP, w, GL_CLAMP_TO_EDGE);

    if (!skyBakeFbo_) glGenFramebuffers(1, &skyBakeFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, skyBakeFbo_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, n, n);
    glUseProgram(skyBake_.id);
    glUniform1f(glGetUniformLocation(skyBake_.id, "u_size"), static_cast<float>(n));
    glUniform1f(glGetUniformLocation(skyBake_.id, "u_smooth"), smooth ? 1.f : 0.f);
    const GLint face = glGetUniformLocation(skyBake_.id, "u_face");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindVertexArray(skyVao_);
    for (int f = 0; f < 6; ++f) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, skyCube_, 0);
        glUniform1i(face, f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (smooth) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, skyCube_);
        glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    state_ = StateCache{};
    skyCubeSource_ = picture.assetId();
    skyCubeVersion_ = picture.version();
    if (GLenum e = glGetError(); e != GL_NO_ERROR) log::warning("Sky: baking its cube map failed (OpenGL error {})", e);
}

void GLBackend::drawSky(const Material& m, const Mat4& viewProj, const Vec3& camPos) {
    const Texture* t = m.mainTexture().get();
    const bool textured = t && t->width() > 0 && skyCube_ && skyCubeSource_ == t->assetId();
    const Program& p = textured ? skyTextured_ : sky_;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(p.id);
    const Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(p.camPos, 1, glm::value_ptr(camPos));
    const float turn = glm::radians(m.getFloat("_Rotation"));
    glUniform2f(p.rotation, std::cos(turn), std::sin(turn));
    glUniform4fv(p.sky, 1, glm::value_ptr(toVec4(m.getColor("_SkyColor"))));
    glUniform4fv(p.horizon, 1, glm::value_ptr(toVec4(m.getColor("_HorizonColor"))));
    glUniform4fv(p.ground, 1, glm::value_ptr(toVec4(m.getColor("_GroundColor"))));
    glUniform4fv(p.tint, 1, glm::value_ptr(toVec4(m.getColor("_Tint"))));
    glUniform1f(p.exposure, m.getFloat("_Exposure"));
    if (textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, skyCube_);
    }
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    if (textured) glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDepthMask(GL_TRUE);
}

}  // namespace kz
