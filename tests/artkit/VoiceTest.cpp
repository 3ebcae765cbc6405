// The spoken lines: every voice file has its subtitle in both languages and every subtitle
// its voice file in both; the files are game-ready; their length fits their text; and the
// commander's lines say what the briefing types on screen.
#include "ContentFiles.h"
#include "core/WavIO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using artkit_test::contentDir;
using artkit_test::dbfs;

nlohmann::json subtitles() {
    std::ifstream in(contentDir() / "voices" / "subtitles.json");
    EXPECT_TRUE(in) << "subtitles.json is missing";
    return in ? nlohmann::json::parse(in) : nlohmann::json::object();
}

// Characters of a UTF-8 text (not bytes).
size_t letters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The text of <Text key="..."> in a string table.
std::string tableText(const std::string& lang, const std::string& key) {
    std::ifstream in(contentDir() / "strings" / (lang + ".xml"));
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string xml = ss.str(), open = "key=\"" + key + "\">";
    const size_t at = xml.find(open);
    if (at == std::string::npos) return {};
    const size_t from = at + open.size();
    return xml.substr(from, xml.find("</", from) - from);
}

TEST(Voices, EveryLineHasBothLanguagesAndBothFiles) {
    const auto subs = subtitles();
    std::set<std::string> ids;
    for (const auto& [id, line] : subs.items()) {
        ids.insert(id);
        ASSERT_TRUE(line.contains("en") && line.contains("tr")) << id;
        const std::string en = line.at("en"), tr = line.at("tr");
        EXPECT_FALSE(en.empty()) << id;
        EXPECT_FALSE(tr.empty()) << id;
        EXPECT_NE(en, tr) << id << ": the Turkish line is not translated";
    }
    EXPECT_EQ(artkit_test::stems(contentDir() / "voices" / "en", ".wav"), ids);
    EXPECT_EQ(artkit_test::stems(contentDir() / "voices" / "tr", ".wav"), ids);
}

TEST(Voices, FilesAreGameReadyAndFitTheirText) {
    const auto subs = subtitles();
    for (const auto& [id, line] : subs.items())
        for (const char* lang : {"en", "tr"}) {
            SCOPED_TRACE(std::string(lang) + "/" + id);
            artkit::Wav w;
            std::string error;
            ASSERT_TRUE(artkit::readWav(contentDir() / "voices" / lang / (id + ".wav"), w, error)) << error;
            EXPECT_EQ(w.sampleRate, 44100);
            EXPECT_EQ(w.channels, 1);
            EXPECT_EQ(w.bitsPerSample, 16);
            float peak = 0;
            double sum = 0;
            for (float s : w.samples) {
                peak = std::max(peak, std::fabs(s));
                sum += double(s) * s;
            }
            EXPECT_NEAR(dbfs(peak), -1.0, 0.3);
            EXPECT_GT(dbfs(std::sqrt(sum / w.samples.size())), -35.0) << "hardly any speech";
            EXPECT_LT(std::fabs(w.samples.front()), 0.003f);
            EXPECT_LT(std::fabs(w.samples.back()), 0.003f);
            // Spoken at a natural pace: a file much too short or long for its text is the wrong line.
            const double perLetter = w.samples.size() / 44100.0 / letters(line.at(lang).get<std::string>());
            EXPECT_GT(perLetter, 0.03);
            EXPECT_LT(perLetter, 0.25);
        }
}

TEST(Voices, TheCommanderSaysWhatTheBriefingShows) {
    const auto subs = subtitles();
    for (const char* key : {"speech1", "speech2", "speech3", "speech4"})
        for (const char* lang : {"en", "tr"}) {
            ASSERT_TRUE(subs.contains(key)) << key;
            EXPECT_EQ(subs.at(key).at(lang).get<std::string>(), tableText(lang, key)) << lang << " " << key;
        }
}

TEST(Voices, TurkishLinesUseTurkishLetters) {
    // Every Turkish text is plain UTF-8 (the parser checks that); across the lines the
    // letters that ASCII lacks must appear, or the texts were written without them.
    std::string all;
    const auto subs = subtitles();
    for (const auto& [id, line] : subs.items()) all += line.at("tr").get<std::string>();
    for (const char* letter : {"ı", "ş", "ğ", "ç", "ö", "ü", "İ", "Ü"})
        EXPECT_NE(all.find(letter), std::string::npos) << letter;
}

}  // namespace
