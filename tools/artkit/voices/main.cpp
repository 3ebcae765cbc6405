// artkit_voices: speaks every line of voices.json in English and Turkish with espeak-ng into
// <content>/voices/{en,tr}/<id>.wav, and writes <content>/voices/subtitles.json with the texts.
//
//   artkit_voices <voices.json> <content-dir> [id...]
//
// espeak-ng is needed only here, when the voices are made again; the game ships the WAVs.
// Without it the subtitles are still written and the tool says that the voices were skipped.
#include "Voice.h"
#include "core/Files.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <set>

using Json = nlohmann::json;

int main(int argc, char** argv) {
    using namespace artkit;
    if (argc < 3) {
        std::cerr << "usage: artkit_voices <voices.json> <content-dir> [id...]\n";
        return 2;
    }
    std::string text, error;
    if (!readTextFile(argv[1], text, error)) {
        std::cerr << "artkit_voices: " << error << "\n";
        return 1;
    }
    const std::set<std::string> only(argv + 3, argv + argc);
    const std::filesystem::path out = std::filesystem::path(argv[2]) / "voices";
    try {
        const Json all = Json::parse(text, nullptr, true, true);
        const Json& speakers = all.at("speakers");
        Json subtitles = Json::object();
        for (const auto& [id, line] : all.at("lines").items())
            subtitles[id] = {{"en", line.at("en")}, {"tr", line.at("tr")}};
        if (only.empty() && !writeTextFile(out / "subtitles.json", subtitles.dump(2, ' ', false) + "\n", error)) {
            std::cerr << "artkit_voices: " << error << "\n";
            return 1;
        }
        const std::string espeak = findOnPath("espeak-ng");
        if (espeak.empty()) {
            std::cerr << "artkit_voices: espeak-ng is not installed (scripts/install-deps installs it); "
                         "the voice files were left as they are\n";
            return 0;
        }
        unsigned seed = 1;
        for (const auto& [id, line] : all.at("lines").items()) {
            ++seed;
            if (!only.empty() && !only.count(id)) continue;
            const Json& who = speakers.at(line.at("speaker").get<std::string>());
            for (const char* lang : {"en", "tr"}) {
                const Json& v = who.at(lang);
                const VoiceStyle style{v.at("voice"), v.value("speed", 150), v.value("pitch", 50), who.value("radio", false)};
                Wav spoken;
                if (!speak(espeak, style, line.at(lang), spoken, error)) {
                    std::cerr << "artkit_voices: " << id << " (" << lang << "): " << error << "\n";
                    return 1;
                }
                const auto samples = finishVoice(spoken, style.radio, seed);
                if (!writeWav(out / lang / (id + ".wav"), samples, 44100, error)) {
                    std::cerr << "artkit_voices: " << error << "\n";
                    return 1;
                }
                std::printf("%s/%-20s %5.2f s\n", lang, (id + ".wav").c_str(), samples.size() / 44100.0);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "artkit_voices: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
