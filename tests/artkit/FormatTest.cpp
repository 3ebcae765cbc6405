// The kit's own readers and writers: OBJ keeps the game's frame and winding through a file,
// WAV keeps its samples, and bad input is refused with a reason.
#include "ContentFiles.h"
#include "core/Files.h"
#include "core/ObjIO.h"
#include "core/WavIO.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

TEST(ObjFormat, WritingAndReadingKeepsFrameAndWinding) {
    artkit::ObjMesh m;
    m.positions = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}};
    // One normal serves all three corners, so each corner below ends in index 0 while its position
    // and map indices count up.
    m.normals = {glm::normalize(glm::vec3(1, 1, 1))};
    m.triangles.push_back({{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}});
    artkit_test::TempDir dir("obj");
    std::string error;
    ASSERT_TRUE(artkit::writeObj(dir.path() / "t.obj", m, {"test"}, error)) << error;

    // In the file X is mirrored (OBJ is right-handed) ...
    std::string text;
    ASSERT_TRUE(artkit::readTextFile(dir.path() / "t.obj", text, error));
    EXPECT_NE(text.find("v -1.0000 0.0000 0.0000"), std::string::npos) << text;

    // ... and reading brings back the same points, the same corner order and an outward face.
    artkit::ObjMesh back;
    ASSERT_TRUE(artkit::readObj(dir.path() / "t.obj", back, error)) << error;
    ASSERT_EQ(back.triangles.size(), 1u);
    for (int k = 0; k < 3; ++k) {
        const auto& c = back.triangles[0][k];
        // Exact comparison works because each coordinate is 0 or 1, which decimal text keeps
        // without rounding. Points are looked up through the corner's own indices, so the reader
        // is free to number them differently.
        EXPECT_EQ(back.positions[c.v], m.positions[k]);
        EXPECT_EQ(back.uvs[c.vt], m.uvs[k]);
    }
    const glm::vec3 a = back.positions[back.triangles[0][0].v], b = back.positions[back.triangles[0][1].v],
                    c = back.positions[back.triangles[0][2].v];
    // For these points the cross product is (1, 1, 1), and its dot product with the normal about
    // 1.73. Mirroring X without also turning the corner order would make it negative.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), back.normals[0]), 0.f);
}

TEST(ObjFormat, PolygonsBecomeFans) {
    artkit::ObjMesh m;
    std::string error;
    ASSERT_TRUE(artkit::parseObj("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", m, error)) << error;
    // A face of n corners gives n - 2 triangles, here 4 - 2 = 2.
    EXPECT_EQ(m.triangles.size(), 2u);
    // The text has no normals; -1 marks the absent index, since 0 would mean the first normal.
    EXPECT_EQ(m.triangles[0][0].vn, -1);
}

TEST(ObjFormat, RefusesBadInput) {
    struct Bad {
        const char* text;
        const char* why;
    };
    // Each text breaks one rule. The two bad corners differ: one names point 4 of three, the other
    // map coordinate 5 where there are none.
    const Bad cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "a face needs 3 corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "bad corner"},
        {"v 0 0 zero\n", "bad number"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/5 2 3\n", "bad corner"},
        {"v 0 0 0\ncurv 1 2\n", "unknown statement"},
        {"v 0 0 0\n", "no faces"},
    };
    for (const Bad& c : cases) {
        artkit::ObjMesh m;
        std::string error;
        EXPECT_FALSE(artkit::parseObj(c.text, m, error)) << c.text;
        // The reason only has to occur somewhere in the message, so the parser may add details
        // around it.
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(WavFormat, SamplesSurviveAFileRoundTrip) {
    std::vector<float> s = {0.f, 0.5f, -0.5f, 0.999f, -1.f, 0.25f};
    const auto bytes = artkit::encodeWav(s, 44100);
    artkit::Wav w;
    std::string error;
    ASSERT_TRUE(artkit::decodeWav(bytes, w, error)) << error;
    EXPECT_EQ(w.sampleRate, 44100);
    EXPECT_EQ(w.channels, 1);
    ASSERT_EQ(w.samples.size(), s.size());
    // One 16-bit step is 1/32767, about 0.00003, so only rounding is forgiven. The samples include
    // -1 and 0.999 to try both ends of the range.
    for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(w.samples[i], s[i], 1.0 / 32767);
}

TEST(WavFormat, AStreamWithoutItsLengthIsReadToTheEnd) {
    auto bytes = artkit::encodeWav(std::vector<float>(10, 0.25f), 22050);
    // A writer that streamed to a pipe leaves the data size at its maximum.
    for (int i = 40; i < 44; ++i) bytes[i] = 0xFF;
    artkit::Wav w;
    std::string error;
    // The size field now reads 4294967295, though only 20 bytes of samples follow it. The reader
    // must take what is there: 20 / 2 = 10 samples.
    ASSERT_TRUE(artkit::decodeWav(bytes, w, error)) << error;
    EXPECT_EQ(w.samples.size(), 10u);
    EXPECT_EQ(w.sampleRate, 22050);
}

TEST(WavFormat, RefusesWhatItCannotRead) {
    auto pcm = artkit::encodeWav(std::vector<float>(4, 0.f), 44100);
    auto floatFormat = pcm;
    floatFormat[20] = 3;  // IEEE float
    auto eightBit = pcm;
    // Byte 34 is the low byte of the bits per sample; the format tag still says PCM, so the
    // refusal has to come from the sample size.
    eightBit[34] = 8;
    auto noData = pcm;
    // 36 bytes end just after the format chunk, before the data chunk's name.
    noData.resize(36);
    const std::vector<std::pair<std::vector<std::uint8_t>, const char*>> cases = {
        {{'R', 'I', 'F', 'F'}, "not a RIFF/WAVE"}, {floatFormat, "not PCM"}, {eightBit, "8-bit"}, {noData, "no data"}};
    for (const auto& [bytes, why] : cases) {
        artkit::Wav w;
        std::string error;
        EXPECT_FALSE(artkit::decodeWav(bytes, w, error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

}  // namespace
