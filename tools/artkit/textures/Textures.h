#pragma once
// The picture generators of artkit_textures. Each one reads its numbers from one entry of
// textures.json and fills an image; main.cpp writes it as a PNG.
#include "core/Image.h"

#include <nlohmann/json.hpp>

#include <glm/vec3.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace artkit {

using Json = nlohmann::json;

// Planet maps are equirectangular: x runs once round from longitude 0 (which the models put
// at -Z) eastwards, y from the north pole (top row) to the south pole.
Image earthMap(const Json& d);
Image cloudMap(const Json& d);
Image rockyMap(const Json& d);  // the Moon, Mars and the small moons: craters, maria, ridges, caps
Image gasGiantMap(const Json& d);
Image skyMap(const Json& d);  // stars and nebulae, equirectangular
// Maps that tile in both directions (ground, concrete, roads, walls).
Image surfaceMap(const Json& d);
// Screen pictures with alpha: HUD elements and particle sprites.
Image sprite(const Json& d);
// A painted scene (loading pictures, ad art) from its layers; planet maps come from `maps` by
// the name of their entry, models from the OBJ files in meshDir.
using MapSource = std::function<const Image&(const std::string& name)>;
Image poster(const Json& d, const MapSource& maps, const std::filesystem::path& meshDir);

// Shared helpers.
glm::vec3 colour(const Json& j);
// The unit direction of an equirectangular pixel centre.
glm::vec3 mapDirection(int x, int y, int w, int h);
float smoothstep(float e0, float e1, float x);

}  // namespace artkit
