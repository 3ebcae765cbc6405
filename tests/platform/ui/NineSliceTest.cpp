// Nine-slice geometry: corners keep their size, edges and middle stretch, small rectangles
// shrink the borders instead of turning the picture inside out.
#include "platform/ui/NineSlice.h"

#include <gtest/gtest.h>

using namespace kz;

namespace {
float area(const std::vector<SlicePart>& parts) {
    float a = 0;
    for (const auto& p : parts) a += p.rect.w * p.rect.h;
    return a;
}
}  // namespace

TEST(NineSlice, CornersKeepTheirSizeAndTheMiddleStretches) {
    std::vector<SlicePart> parts;
    // A 64 px picture with 16 px borders (20 on the left), drawn at 2 screen pixels per texel.
    nineSlice({100, 50, 400, 120}, 64, 64, {20, 16, 16, 16}, 2, parts);
    ASSERT_EQ(parts.size(), 9u);
    EXPECT_FLOAT_EQ(area(parts), 400 * 120) << "the parts tile the rectangle";
    const SlicePart& bottomLeft = parts[0];
    EXPECT_EQ(bottomLeft.rect, (UiRect{100, 50, 40, 32}));
    EXPECT_FLOAT_EQ(bottomLeft.uv.z, 20.f / 64) << "the corner shows the corner of the picture";
    EXPECT_FLOAT_EQ(bottomLeft.uv.w, 16.f / 64);
    const SlicePart& middle = parts[4];
    EXPECT_EQ(middle.rect, (UiRect{140, 82, 400 - 40 - 32, 120 - 64}));
    EXPECT_EQ(middle.uv, (Vec4{20.f / 64, 16.f / 64, 48.f / 64, 48.f / 64}));
    const SlicePart& topRight = parts[8];
    EXPECT_EQ(topRight.rect, (UiRect{468, 138, 32, 32}));
    EXPECT_EQ(topRight.uv, (Vec4{48.f / 64, 48.f / 64, 1, 1}));
}

TEST(NineSlice, ARectangleSmallerThanItsBordersShrinksThem) {
    std::vector<SlicePart> parts;
    nineSlice({0, 0, 30, 200}, 64, 64, {16, 16, 16, 16}, 2, parts);  // 64 px of border in 30 px
    ASSERT_EQ(parts.size(), 6u) << "no middle column left";
    EXPECT_FLOAT_EQ(area(parts), 30 * 200);
    for (const auto& p : parts) {
        EXPECT_GE(p.rect.w, 0);
        EXPECT_LE(p.rect.x + p.rect.w, 30.001f);
    }
    EXPECT_FLOAT_EQ(parts[0].rect.w, 15) << "both borders shrink alike";
}

TEST(NineSlice, NoBorderIsThePlainPictureAndEmptyInputsDrawNothing) {
    std::vector<SlicePart> parts;
    nineSlice({10, 10, 50, 20}, 32, 32, {0, 0, 0, 0}, 1, parts);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].rect, (UiRect{10, 10, 50, 20}));
    EXPECT_EQ(parts[0].uv, (Vec4{0, 0, 1, 1}));
    nineSlice({0, 0, 0, 20}, 32, 32, {4, 4, 4, 4}, 1, parts);
    EXPECT_TRUE(parts.empty());
    nineSlice({0, 0, 20, 20}, 0, 32, {4, 4, 4, 4}, 1, parts);
    EXPECT_TRUE(parts.empty());
    nineSlice({0, 0, 100, 100}, 32, 32, {30, 0, 30, 0}, 1, parts);  // borders wider than the picture
    for (const auto& p : parts) EXPECT_LE(p.uv.x, p.uv.z);
}
