// The committed pictures: each loads with the size and channels the game expects; planet and
// sky maps wrap round without a seam; HUD sprites have clear edges and a visible body;
// additive particles fade their colour with their alpha.
#include "ContentFiles.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using artkit_test::contentDir;

// Chooses the look checks in LoadsWithItsSizeAndLook. A new kind needs its own case there, since
// the switch has no default and would check nothing beyond size and channels.
enum class Kind { Map, Earth, Clouds, Sky, Poster, Hud, Slice, Additive, Smoke, Tile };

// channels is the number stored in the file, not the four that load() always delivers.
struct TextureCase {
    const char* name;
    int width, height, channels;
    Kind kind;
};

const TextureCase kTextures[] = {
    {"earth", 1024, 512, 3, Kind::Earth},      {"earth_clouds", 1024, 512, 4, Kind::Clouds},
    {"moon", 1024, 512, 3, Kind::Map},         {"mars", 1024, 512, 3, Kind::Map},
    {"uranus", 512, 256, 3, Kind::Map},        {"ariel", 256, 128, 3, Kind::Map},
    {"miranda", 256, 128, 3, Kind::Map},       {"oberon", 256, 128, 3, Kind::Map},
    {"titania", 256, 128, 3, Kind::Map},       {"sky", 2048, 1024, 3, Kind::Sky},
    {"hud_crosshair", 128, 128, 4, Kind::Hud}, {"hud_lock", 128, 128, 4, Kind::Hud},
    {"hud_pointer", 96, 96, 4, Kind::Hud},     {"hud_button", 128, 128, 4, Kind::Hud},
    {"hud_slider_track", 256, 32, 4, Kind::Hud}, {"hud_slider_knob", 64, 64, 4, Kind::Hud},
    {"hud_gauge_ring", 256, 256, 4, Kind::Hud}, {"hud_star_full", 128, 128, 4, Kind::Hud},
    {"hud_star_empty", 128, 128, 4, Kind::Hud}, {"hud_check", 128, 128, 4, Kind::Hud},
    {"hud_padlock", 128, 128, 4, Kind::Hud},   {"hud_joystick_base", 256, 256, 4, Kind::Hud},
    {"hud_joystick_knob", 128, 128, 4, Kind::Hud}, {"ui_panel", 96, 96, 4, Kind::Slice},
    {"ui_button", 96, 96, 4, Kind::Slice},     {"icon_energy_shield", 128, 128, 4, Kind::Hud},
    {"icon_ship_shield", 128, 128, 4, Kind::Hud}, {"icon_rockets", 128, 128, 4, Kind::Hud},
    {"icon_stone", 128, 128, 4, Kind::Hud},     {"icon_nitro", 128, 128, 4, Kind::Hud},
    {"icon_dash", 128, 128, 4, Kind::Hud},      {"icon_cluster", 128, 128, 4, Kind::Hud},
    {"icon_beam", 128, 128, 4, Kind::Hud},      {"fx_ring", 128, 128, 4, Kind::Additive},
    {"fx_explosion", 256, 256, 4, Kind::Additive},
    {"fx_flame", 128, 256, 4, Kind::Additive}, {"fx_glow", 64, 64, 4, Kind::Additive},
    {"fx_spark", 64, 64, 4, Kind::Additive},   {"fx_shockring", 256, 256, 4, Kind::Additive},   {"fx_smoke", 128, 128, 4, Kind::Smoke},
    {"fx_cloud", 256, 256, 4, Kind::Smoke},    {"ground_grass", 512, 512, 3, Kind::Tile},
    {"earth_detail", 512, 512, 3, Kind::Tile},
    {"ground_concrete", 512, 512, 3, Kind::Tile}, {"road_asphalt", 256, 256, 3, Kind::Tile},
    {"wall_windows", 512, 512, 3, Kind::Tile}, {"wall_panels", 512, 512, 3, Kind::Tile},
    {"ui_speech_bubble", 512, 256, 4, Kind::Hud}, {"decal_helipad", 512, 512, 4, Kind::Hud},
    {"load_launch", 960, 540, 3, Kind::Poster},  {"load_earth", 960, 540, 3, Kind::Poster},
    {"load_dogfight", 960, 540, 3, Kind::Poster}, {"load_absorber", 960, 540, 3, Kind::Poster},
    {"load_shield", 960, 540, 3, Kind::Poster},  {"load_uranus", 960, 540, 3, Kind::Poster},
    {"preview_m1", 480, 270, 3, Kind::Poster},   {"preview_m2", 480, 270, 3, Kind::Poster},
    {"preview_m3", 480, 270, 3, Kind::Poster},   {"preview_m4", 480, 270, 3, Kind::Poster},
    {"ad_kozmik_interstitial", 1280, 720, 3, Kind::Poster}, {"ad_kozmik_rewarded", 1280, 720, 3, Kind::Poster},
};

// Pixels in rows from the top, four values each from 0 to 1.
struct Picture {
    int w = 0, h = 0;
    std::vector<float> px;  // RGBA
    // In a picture 100 wide, green at (3, 2) is element (2 * 100 + 3) * 4 + 1 = 813. Coordinates
    // are not checked, so callers must stay within w and h.
    float at(int x, int y, int c) const { return px[(static_cast<size_t>(y) * w + x) * 4 + c]; }
    // The weights add up to 1, so white gives 1 and black 0. Alpha plays no part: a transparent
    // pixel still counts with the colour stored in it.
    float luma(int x, int y) const { return 0.2126f * at(x, y, 0) + 0.7152f * at(x, y, 1) + 0.0722f * at(x, y, 2); }
};

Picture load(const std::string& file) {
    Picture p;
    int n = 0;
    // The final 4 asks for RGBA whatever the file holds; a picture without alpha gets 1
    // throughout, so the code below can treat all pictures alike.
    unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &n, 4);
    // A file that cannot be decoded gives a Picture without pixels.
    if (!data) return p;
    p.px.resize(static_cast<size_t>(p.w) * p.h * 4);
    for (size_t i = 0; i < p.px.size(); ++i) p.px[i] = data[i] / 255.f;
    stbi_image_free(data);
    return p;
}

// Mean colour step across the left/right edge against the mean step between neighbouring columns.
void expectSeamless(const Picture& p, const char* name) {
    // Both are sums over all rows and channels. seam gets one step for each, across the join;
    // inner gets two, one just inside each edge.
    double seam = 0, inner = 0;
    for (int y = 0; y < p.h; ++y)
        for (int c = 0; c < 4; ++c) {
            seam += std::fabs(p.at(0, y, c) - p.at(p.w - 1, y, c));
            inner += std::fabs(p.at(0, y, c) - p.at(1, y, c)) + std::fabs(p.at(p.w - 2, y, c) - p.at(p.w - 1, y, c));
        }
    // As inner holds two steps for each one in seam, the join may be up to twice as large as the
    // steps beside it, plus 1.5 of 255 levels for rounding. With steps of 2 levels at both edges,
    // the join may average 2 + 2 + 1.5 = 5.5 levels.
    EXPECT_LE(seam, inner + p.h * 4 * (1.5 / 255)) << name << ": the map does not wrap round";
}

// The same across the top/bottom edge (surfaces that tile in both directions).
void expectSeamlessVertically(const Picture& p, const char* name) {
    // Works as in expectSeamless(), with rows in place of columns. Alpha is left out, since the
    // Kind::Tile pictures tested here have three channels.
    double seam = 0, inner = 0;
    for (int x = 0; x < p.w; ++x)
        for (int c = 0; c < 3; ++c) {
            seam += std::fabs(p.at(x, 0, c) - p.at(x, p.h - 1, c));
            inner += std::fabs(p.at(x, 0, c) - p.at(x, 1, c)) + std::fabs(p.at(x, p.h - 2, c) - p.at(x, p.h - 1, c));
        }
    EXPECT_LE(seam, inner + p.w * 3 * (1.5 / 255)) << name << ": the surface does not tile top to bottom";
}

class CommittedTexture : public testing::TestWithParam<TextureCase> {};

TEST_P(CommittedTexture, LoadsWithItsSizeAndLook) {
    const TextureCase c = GetParam();
    const std::string file = (contentDir() / "textures" / (std::string(c.name) + ".png")).string();
    int w = 0, h = 0, comp = 0;
    // Reads the file's header, so comp is the stored channel count; after load() that can no
    // longer be seen.
    ASSERT_TRUE(stbi_info(file.c_str(), &w, &h, &comp)) << file;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(comp, c.channels);
    const Picture p = load(file);
    ASSERT_EQ(p.w, c.width);

    // The extremes start at the opposite ends of the range, so the first pixel replaces them.
    float maxAlpha = 0, maxLuma = 0, minLuma = 1;
    std::vector<float> lumas;
    size_t covered = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            maxAlpha = std::max(maxAlpha, p.at(x, y, 3));
            maxLuma = std::max(maxLuma, p.luma(x, y));
            minLuma = std::min(minLuma, p.luma(x, y));
            lumas.push_back(p.luma(x, y));
            // Adds 1 for each pixel that is more than half opaque; a picture without alpha is
            // therefore covered completely.
            covered += p.at(x, y, 3) > 0.5f;
        }
    const double coverage = double(covered) / (p.w * p.h);
    // Puts only the middle element in its sorted place, which is cheaper than a full sort. The
    // others end up shuffled, so lumas no longer follows the pixels after this. A median ignores a
    // few very bright pixels, which is how the sky can be required to be dark and have stars.
    std::nth_element(lumas.begin(), lumas.begin() + lumas.size() / 2, lumas.end());
    const float median = lumas[lumas.size() / 2];
    // Calls check with the coordinates of each pixel on the four edges; corners come up twice,
    // which does no harm to a test.
    auto border = [&](auto&& check) {
        for (int x = 0; x < p.w; ++x) check(x, 0), check(x, p.h - 1);
        for (int y = 0; y < p.h; ++y) check(0, y), check(p.w - 1, y);
    };

    switch (c.kind) {
        case Kind::Earth: {
            expectSeamless(p, c.name);
            // A pixel is sea when its blue is above its green and more than 0.05 above its red:
            // (0.1, 0.3, 0.5) counts, while white ice and grey do not.
            size_t ocean = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) ocean += p.at(x, y, 2) > p.at(x, y, 0) + 0.05f && p.at(x, y, 2) > p.at(x, y, 1);
            // This is a share of the map's pixels, not of the globe's surface: a row at a pole
            // weighs as much as one at the equator.
            const double seaShare = double(ocean) / (p.w * p.h);
            EXPECT_GT(seaShare, 0.4) << "mostly ocean";
            EXPECT_LT(seaShare, 0.85) << "with continents";
            // Ice caps: the top and bottom rows are bright.
            for (int row : {0, p.h - 1}) {
                double sum = 0;
                for (int x = 0; x < p.w; ++x) sum += p.luma(x, row);
                EXPECT_GT(sum / p.w, 0.7) << "row " << row;
            }
            break;
        }
        case Kind::Tile:
            // A surface repeats both ways, so both pairs of edges must meet. The planet maps are
            // tested left to right only, because their top and bottom rows are opposite poles.
            expectSeamless(p, c.name);
            expectSeamlessVertically(p, c.name);
            EXPECT_GT(maxLuma - minLuma, 0.05f) << c.name << ": a flat picture";
            // A detail layer multiplies by twice its value: grey about the middle keeps the
            // map's own brightness.
            if (std::string(c.name).ends_with("_detail")) EXPECT_NEAR(median, 0.5f, 0.05f) << c.name;
            break;
        case Kind::Map:
            expectSeamless(p, c.name);
            // The span from the darkest to the brightest pixel; a picture of one colour has 0 and
            // would pass the seam test without trouble.
            EXPECT_GT(maxLuma - minLuma, 0.1f) << c.name << ": a flat picture";
            break;
        case Kind::Clouds: {
            expectSeamless(p, c.name);
            // Clear means alpha below 0.1 and covered means above 0.5. Thin cloud between the two
            // counts as neither, so the two shares need not add up to 1.
            size_t clear = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) clear += p.at(x, y, 3) < 0.1f;
            EXPECT_GT(double(clear) / (p.w * p.h), 0.2) << "some sky is clear";
            EXPECT_GT(coverage, 0.1) << "and some is cloudy";
            break;
        }
        case Kind::Sky:
            expectSeamless(p, c.name);
            // Half of the pixels may be brighter than the limit allows for the middle one, so
            // stars and a bright band do not fail it; the next line makes sure there is at least
            // one bright pixel.
            EXPECT_LT(median, 0.08f) << "space is dark";
            EXPECT_GT(maxLuma, 0.8f) << "with bright stars";
            break;
        case Kind::Poster: {
            // A scene in space: mostly dark, with bright subjects, and colour in it.
            EXPECT_LT(median, 0.25f) << c.name << ": space is dark";
            EXPECT_GT(maxLuma, 0.85f) << c.name << ": with something bright in it";
            // Adds the gap between each pixel's strongest and weakest colour: 0 for grey, 0.8 for
            // (0.9, 0.5, 0.1). The limit on the mean is low because the large dark areas add
            // almost nothing.
            double chroma = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x)
                    chroma += std::max({p.at(x, y, 0), p.at(x, y, 1), p.at(x, y, 2)}) -
                              std::min({p.at(x, y, 0), p.at(x, y, 1), p.at(x, y, 2)});
            EXPECT_GT(chroma / (p.w * p.h), 0.03) << c.name << ": not grey";
            break;
        }
        case Kind::Hud:
            // A visible pixel on the edge would mean that the shape is cut off by its picture.
            border([&](int x, int y) { EXPECT_LT(p.at(x, y, 3), 0.02f) << c.name << " edge " << x << "," << y; });
            EXPECT_GT(maxAlpha, 0.85f);
            // The two limits refuse a sprite that is nearly empty and one that fills its whole
            // rectangle.
            EXPECT_GT(coverage, 0.02);
            EXPECT_LT(coverage, 0.97);
            break;
        case Kind::Slice: {
            // Nine-slice pictures (30 px borders): clear at the edge, and the columns between the
            // borders alike, so stretching the middle and the top and bottom edges shows no seam.
            border([&](int x, int y) { EXPECT_LT(p.at(x, y, 3), 0.02f) << c.name << " edge " << x << "," << y; });
            EXPECT_GT(maxAlpha, 0.85f);
            // For the 96-pixel pictures this compares columns 30 to 65 with column 48, row by row
            // and in all four channels. Rows may differ from each other, so shading from top to
            // bottom is allowed.
            const int b = 30;
            for (int y = 0; y < p.h; ++y)
                for (int x = b; x < p.w - b; ++x)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_NEAR(p.at(x, y, k), p.at(p.w / 2, y, k), 1.5f / 255) << c.name << " " << x << "," << y;
            break;
        }
        case Kind::Additive:
            border([&](int x, int y) { EXPECT_LT(p.at(x, y, 3), 0.02f) << c.name << " edge " << x << "," << y; });
            EXPECT_GT(maxAlpha, 0.5f);
            // No colour may exceed its pixel's alpha by more than 1.5 of 255 levels, so where
            // alpha is 0 the colour is practically black. Adding such a pixel to the scene changes
            // nothing; leftover colour there would show the sprite's rectangle as a faint glow.
            // ASSERT stops at the first bad pixel instead of reporting thousands.
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x)
                    for (int k = 0; k < 3; ++k) ASSERT_LE(p.at(x, y, k), p.at(x, y, 3) + 1.5f / 255) << c.name << " " << x << "," << y;
            break;
        case Kind::Smoke:
            // Smoke gets the same clear edge as the additive sprites, but its colour is not tied
            // to alpha: it may stay light where the picture is transparent.
            border([&](int x, int y) { EXPECT_LT(p.at(x, y, 3), 0.02f) << c.name << " edge " << x << "," << y; });
            EXPECT_GT(maxAlpha, 0.5f);
            break;
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Textures, CommittedTexture, testing::ValuesIn(kTextures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommittedTextures, EveryFileIsChecked) {
    std::set<std::string> expected;
    for (const auto& c : kTextures) expected.insert(c.name);
    // A picture added without a row, or a row whose picture is gone, fails here.
    EXPECT_EQ(artkit_test::stems(contentDir() / "textures", ".png"), expected);
}

}  // namespace
