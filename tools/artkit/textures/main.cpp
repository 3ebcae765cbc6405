// artkit_textures: paints every picture of the game from textures.json into <content>/textures/.
//
//   artkit_textures <textures.json> <content-dir> [name...]
//
// Planet maps, the sky, HUD sprites and particle sprites; all from seeded noise and shapes,
// so a run always gives the same bytes.
#include "Textures.h"
#include "core/Files.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <functional>
#include <map>
#include <set>

namespace artkit {

// Takes three numbers as red, green and blue without scaling or clamping. at() and get() throw on
// a short array or a non-number, which main turns into exit code 1.
glm::vec3 colour(const Json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }

// Works from the pixel centre, so no row lands exactly on a pole. With w = 4 and h = 2, pixel (0,
// 0) has longitude 45° and latitude 45°, giving about (0.5, 0.71, -0.5).
glm::vec3 mapDirection(int x, int y, int w, int h) {
    const double lon = (x + 0.5) / w * 2 * 3.14159265358979323846;
    const double lat = 3.14159265358979323846 * (0.5 - (y + 0.5) / h);
    return {static_cast<float>(std::sin(lon) * std::cos(lat)), static_cast<float>(std::sin(lat)),
            static_cast<float>(-std::cos(lon) * std::cos(lat))};
}

// The edges may be given in falling order: with e0 = 0.012 and e1 = 0.006, x = 0.009 gives 0.5 and
// x = 0.006 or less gives 1. surfaceMap relies on this to fade paint out with distance.
float smoothstep(float e0, float e1, float x) {
    const float t = std::fmin(std::fmax((x - e0) / (e1 - e0), 0.f), 1.f);
    return t * t * (3 - 2 * t);
}

}  // namespace artkit

int main(int argc, char** argv) {
    using namespace artkit;
    if (argc < 3) {
        std::cerr << "usage: artkit_textures <textures.json> <content-dir> [name...]\n";
        return 2;
    }
    std::string text, error;
    if (!readTextFile(argv[1], text, error)) {
        std::cerr << "artkit_textures: " << error << "\n";
        return 1;
    }
    const std::set<std::string> only(argv + 3, argv + argc);
    try {
        const Json all = Json::parse(text, nullptr, true, true);
        // Posters wrap planets in the maps of their own entries, made once a run.
        std::map<std::string, Image> made;
        // Declared before maps because the two call each other: maps paints an entry it lacks, and
        // paint hands maps to poster. It must be assigned before the loop below makes the first
        // call.
        std::function<Image(const std::string&, const Json&)> paint;
        // Returns a reference into `made`; std::map keeps its elements in place, so it stays valid
        // while further maps are added.
        const MapSource maps = [&](const std::string& name) -> const Image& {
            if (auto it = made.find(name); it != made.end()) return it->second;
            if (!all.contains(name)) throw std::runtime_error("poster: no entry \"" + name + "\" for a map");
            return made[name] = paint(name, all.at(name));
        };
        // The game's models, committed beside the kit: <repository>/content/meshes.
        const auto meshDir = std::filesystem::absolute(argv[1]).parent_path() / "../../../content/meshes";
        paint = [&](const std::string& name, const Json& d) {
            const std::string kind = d.at("kind");
            if (kind == "earth") return earthMap(d);
            if (kind == "clouds") return cloudMap(d);
            if (kind == "rocky") return rockyMap(d);
            if (kind == "gas_giant") return gasGiantMap(d);
            if (kind == "sky") return skyMap(d);
            if (kind == "sprite") return sprite(d);
            if (kind == "surface") return surfaceMap(d);
            if (kind == "poster") return poster(d, maps, meshDir.lexically_normal());
            throw std::runtime_error(name + ": unknown kind \"" + kind + "\"");
        };
        for (const auto& [name, d] : all.items()) {
            // Entries starting with "_" are not written even when named on the command line,
            // though a poster can still ask for one as a map.
            if (name.starts_with("_") || (!only.empty() && !only.count(name))) continue;
            const std::string kind = d.at("kind");
            Image img;
            // A poster earlier in the loop may already have painted this entry, so it is written
            // from that copy.
            if (auto it = made.find(name); it != made.end()) img = it->second;
            else img = made[name] = paint(name, d);
            // An "alpha" value in the entry overrides the default of its kind.
            const bool alpha = d.value("alpha", kind == "sprite" || kind == "clouds");
            const auto file = std::filesystem::path(argv[2]) / "textures" / (name + ".png");
            if (!savePng(file, img, alpha, error)) {
                std::cerr << "artkit_textures: " << error << "\n";
                return 1;
            }
            std::printf("%-26s %4d x %-4d %s\n", (name + ".png").c_str(), img.width, img.height, alpha ? "RGBA" : "RGB");
        }
    } catch (const std::exception& e) {
        std::cerr << "artkit_textures: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
