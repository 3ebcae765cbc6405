// The generators make the same bytes every time, and the committed content is what they make
// from the descriptions in the repository (so nobody edited an output by hand or forgot to
// regenerate after changing a description).
#include "ContentFiles.h"
#include "core/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct Generator {
    const char* name;
    const char* exe;
    const char* description;  // relative to tools/artkit
    const char* folder;       // what it writes under the content folder
};

const Generator kGenerators[] = {
    {"meshes", ARTKIT_MESHES_EXE, "meshes/meshes.json", "meshes"},
    {"textures", ARTKIT_TEXTURES_EXE, "textures/textures.json", "textures"},
    {"sounds", ARTKIT_SOUNDS_EXE, "sounds/sounds.json", "sounds"},
};

std::vector<fs::path> files(const fs::path& root) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root));
    std::sort(out.begin(), out.end());
    return out;
}

void expectSameFiles(const fs::path& a, const fs::path& b, const std::string& what) {
    const auto fa = files(a), fb = files(b);
    EXPECT_EQ(fa, fb) << what;
    for (const auto& f : fa) {
        std::vector<std::uint8_t> x, y;
        std::string error;
        ASSERT_TRUE(artkit::readBinaryFile(a / f, x, error)) << error;
        if (!artkit::readBinaryFile(b / f, y, error)) continue;  // reported by the list above
        EXPECT_TRUE(x == y) << what << ": " << f.string() << " differs";
    }
}

class GeneratorRun : public testing::TestWithParam<Generator> {};

TEST_P(GeneratorRun, MakesTheSameBytesTwiceAndMatchesTheCommittedContent) {
    const Generator g = GetParam();
    artkit_test::TempDir first(std::string(g.name) + "1"), second(std::string(g.name) + "2");
    const std::string desc = (artkit_test::toolsDir() / g.description).string();
    ASSERT_EQ(artkit_test::run({g.exe, desc, first.path().string()}), 0);
    ASSERT_EQ(artkit_test::run({g.exe, desc, second.path().string()}), 0);
    expectSameFiles(first.path() / g.folder, second.path() / g.folder, std::string(g.name) + ": two runs");
    expectSameFiles(first.path() / g.folder, artkit_test::contentDir() / g.folder,
                    std::string(g.name) + ": generated against committed");
}

INSTANTIATE_TEST_SUITE_P(Generators, GeneratorRun, testing::ValuesIn(kGenerators),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoiceGenerator, SubtitlesComeFromTheDescriptionAndVoicesRepeat) {
    artkit_test::TempDir first("voices1"), second("voices2");
    const std::string desc = (artkit_test::toolsDir() / "voices" / "voices.json").string();
    // Without espeak-ng the tool still writes the subtitles and leaves the voices alone.
    ASSERT_EQ(artkit_test::run({ARTKIT_VOICES_EXE, desc, first.path().string()}), 0);
    std::vector<std::uint8_t> made, committed;
    std::string error;
    ASSERT_TRUE(artkit::readBinaryFile(first.path() / "voices" / "subtitles.json", made, error)) << error;
    ASSERT_TRUE(artkit::readBinaryFile(artkit_test::contentDir() / "voices" / "subtitles.json", committed, error)) << error;
    EXPECT_TRUE(made == committed) << "subtitles.json is not what voices.json says";

    if (!fs::exists(first.path() / "voices" / "en")) GTEST_SKIP() << "espeak-ng is not installed";
    // Two lines, one plain and one over the radio, spoken again: the same bytes.
    ASSERT_EQ(artkit_test::run({ARTKIT_VOICES_EXE, desc, second.path().string(), "speech3", "hurry_up_1"}), 0);
    for (const char* lang : {"en", "tr"})
        for (const char* id : {"speech3", "hurry_up_1"}) {
            std::vector<std::uint8_t> a, b;
            ASSERT_TRUE(artkit::readBinaryFile(first.path() / "voices" / lang / (std::string(id) + ".wav"), a, error));
            ASSERT_TRUE(artkit::readBinaryFile(second.path() / "voices" / lang / (std::string(id) + ".wav"), b, error));
            EXPECT_TRUE(a == b) << lang << "/" << id;
        }
}

}  // namespace
