#pragma once
// Triangle meshes: the built-in primitives ("cube", "sphere", "cylinder", "cone", "capsule",
// "plane", "quad", "torus") and Wavefront OBJ files from the content folder.
//
// Winding: a triangle's front is the side from which its corners run clockwise (left-handed
// world, as everywhere in the game); cross(b - a, c - a) points out of the front. OBJ files are
// written right-handed, so loading mirrors X and reverses each triangle, as other engines do.
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/render/RenderAsset.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class Mesh : public RenderAsset {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;   // one per position (filled by recalculateNormals when missing)
    std::vector<Vec2> uvs;       // one per position, or empty
    std::vector<std::uint32_t> indices;  // three per triangle

    size_t triangleCount() const { return indices.size() / 3; }
    Vec3 boundsMin() const { return min_; }
    Vec3 boundsMax() const { return max_; }
    void recalculateBounds();
    // Smooth normals, area-weighted over the triangles that share a position index.
    void recalculateNormals();
    // False with a reason if indices point past the positions or the lists disagree in length.
    bool validate(std::string& error) const;

    // Coarser versions for drawing the mesh small (the round built-in primitives with fewer
    // segments), finest first, each with how far its surface strays from the true shape at
    // most, in mesh units; the renderer draws the coarsest whose stray stays under a fraction of
    // a pixel on screen. deviation is this mesh's own stray (0: exact, or not known).
    struct Lod {
        std::shared_ptr<const Mesh> mesh;
        float deviation;
    };
    std::vector<Lod> lods;
    float deviation = 0;

    // The built-in primitive of that name (shared), or null.
    static std::shared_ptr<const Mesh> primitive(std::string_view name);
    static const std::vector<std::string>& primitiveNames();

private:
    Vec3 min_{0}, max_{0};
};

using MeshRef = std::shared_ptr<const Mesh>;

// Parses OBJ text (v, vt, vn, f with any of the index forms, negative indices, polygons as
// fans; o/g/s/usemtl/mtllib and comments are skipped). Errors name the label and line.
std::shared_ptr<Mesh> parseObj(std::string_view text, std::string_view label, std::string& error);
std::shared_ptr<Mesh> loadObjFile(const std::filesystem::path& file, std::string& error);

// A primitive name, or an OBJ path relative to the content folder (loaded once, shared).
MeshRef meshAsset(std::string_view nameOrPath, std::string& error);
// The pieces of meshAsset for loads off the main thread: reading an OBJ of the content folder
// without the cache (any thread), and the cache (main thread; adopted unless already held).
std::shared_ptr<Mesh> readMeshAsset(std::string_view contentPath, std::string& error);
bool isMeshAssetCached(std::string_view contentPath);
void adoptMeshAsset(MeshRef mesh);

template <>
struct FieldTraits<MeshRef> {
    static const char* kind() { return "mesh"; }
    static bool fromJson(MeshRef& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(const MeshRef& v);
    static void copy(MeshRef& d, const MeshRef& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(MeshRef);

}  // namespace kz
