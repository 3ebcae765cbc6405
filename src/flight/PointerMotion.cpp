/*
 * Works out the pointer's position from axis input and screen size and draws its picture. The
 * functions keep no state of their own: the caller owns the position, which the pull and the clamp
 * change in place. Screen size is read on each call, so the centre and the limits follow a resized
 * window.
 */
#include "flight/PointerMotion.h"

#include "platform/input/Input.h"
#include "platform/render/Overlay.h"
#include "platform/render/Texture.h"

#include <algorithm>

namespace kz::pointer {

Vec2 screenCentre() {
    return {static_cast<float>(Screen::width() / 2), static_cast<float>(Screen::height() / 2)};
}

Vec4 deadZoneSquare(float radius) {
    const Vec2 c = screenCentre();
    // On an 800 by 600 screen a radius of 50 gives left 350, bottom 250, width and height 100.
    return {c.x - radius, c.y - radius, 2 * radius, 2 * radius};
}

bool inside(const Vec4& square, Vec2 p) {
    return p.x >= square.x && p.x < square.x + square.z && p.y >= square.y && p.y < square.y + square.w;
}

Vec2 mouseDelta(float sensitivity, bool invertY) {
    float y = Input::getAxis("Mouse Y");
    if (invertY) y = -y;
    return {Input::getAxis("Mouse X") * sensitivity, y * sensitivity};
}

Vec2 gamepadDelta(float modifier, bool invertY) {
    const float h = Input::getAxis("Horizontal");
    const float v = Input::getAxis("Vertical");
    const float vSigned = invertY ? -v : v;
    return {h * modifier * (h * h), vSigned * modifier * (v * v)};
}

void returnToCentre(Vec2& position, const Vec4& deadZone, bool instantSnapping, float centreSpeed, float dt) {
    if (inside(deadZone, position)) return;
    const Vec2 c = screenCentre();
    // Just the stick axes are tested, and for exactly zero, so the slightest deflection takes the
    // gradual pull below.
    if (Input::getAxis("Horizontal") == 0 && Input::getAxis("Vertical") == 0 && instantSnapping) {
        position = c;
        return;
    }
    // The clamp stops a long frame from overshooting the centre: speed 5 with dt 0.3 gives 1.5,
    // held to 1.
    const float t = std::clamp(centreSpeed * dt, 0.f, 1.f);
    position.x += (c.x - position.x) * t;
    position.y += (c.y - position.y) * t;
}

void clampToScreen(Vec2& position) {
    position.x = std::clamp(position.x, 0.f, static_cast<float>(Screen::width()));
    position.y = std::clamp(position.y, 0.f, static_cast<float>(Screen::height()));
}

void draw(const Texture& picture, Vec2 position, bool centreLock) {
    const float H = static_cast<float>(Screen::height());
    const float tw = static_cast<float>(picture.width()), th = static_cast<float>(picture.height());
    // Halves of the picture in whole pixels.
    const float halfW = static_cast<float>(picture.width() / 2), halfH = static_cast<float>(picture.height() / 2);
    float left, top;
    if (centreLock) {
        left = static_cast<float>(Screen::width()) * 0.5f - halfW;
        top = H * 0.5f - halfH;
    } else {
        // The overlay's vertical axis runs downward from the top.
        left = position.x - halfW;
        // With H 1080, y 1000 and a picture 64 high, top is 80 - 32 = 48.
        top = (H - position.y) - halfH;
    }
    OverlayPainter::drawTexture({left, top, tw, th}, &picture);
}

}  // namespace kz::pointer
