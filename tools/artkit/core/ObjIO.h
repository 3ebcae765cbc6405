#pragma once
// Wavefront OBJ in and out, in the game's frame (Y up, +Z forward, +X right, left-handed).
//
// Files are written the usual right-handed way: X is mirrored and each triangle's corners are
// reversed on the way out, so any OBJ viewer shows the model the right way round and the game's
// loader, which mirrors back, gets outward faces. Reading undoes the same two steps.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace artkit {

struct ObjMesh {
    struct Corner {
        int v = -1, vt = -1, vn = -1;  // 0-based; -1 when the file gave none
    };
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec3> normals;
    // Triangles whose corners run so that cross(b - a, c - a) points out of the front.
    std::vector<std::array<Corner, 3>> triangles;
};

// Writes `mesh` with four decimals; `comment` lines go first, each prefixed with "# ".
bool writeObj(const std::filesystem::path& file, const ObjMesh& mesh, const std::vector<std::string>& comment,
              std::string& error);
// Parses OBJ text (v, vt, vn, f with v, v/vt, v//vn or v/vt/vn corners; polygons as fans).
bool parseObj(std::string_view text, ObjMesh& mesh, std::string& error);
bool readObj(const std::filesystem::path& file, ObjMesh& mesh, std::string& error);

}  // namespace artkit
