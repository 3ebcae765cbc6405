#pragma once
// How much of a part of a screenshot looks like something: the share of a box's pixels that
// pass a colour test. Window tests use it to check what a view shows without comparing whole
// pictures (which differ with every model and effect).
#include "platform/render/Texture.h"

namespace kz::test {

struct Box {
    float x0, y0, x1, y1;  // shares of the picture's width and height, from the top left
};

// Pixels of a box of the picture (read top-down) that pass a test, as a share of the box.
template <typename F>
float share(const Texture& png, Box b, F&& pass) {
    const int w = png.width(), h = png.height();
    int n = 0, hit = 0;
    for (int y = static_cast<int>(b.y0 * h); y < static_cast<int>(b.y1 * h); ++y)
        for (int x = static_cast<int>(b.x0 * w); x < static_cast<int>(b.x1 * w); ++x) {
            ++n;
            hit += pass(png.pixel(x, h - 1 - y));
        }
    return n ? static_cast<float>(hit) / n : 0;
}

}  // namespace kz::test
