#pragma once
// The draws of one camera's view, put in the order the renderer issues them and grouped into
// batches that each go out as one draw call. Plain data, no GL: the backend fills it with what
// the camera sees and walks the batches.
//
// Order:
// - render queues ascending; below 2500 opaque, from 2500 on transparent;
// - opaque: the items that can share a draw (same kind, program, material, geometry,
//   winding, lights and blending) form one batch, its members front to back, and the batches
//   go nearest first, so the depth buffer turns away as much hidden surface as it can;
// - transparent: back to front, item by item (what blends over what stays right); at the same
//   distance alpha-blended things before additive ones (the glow over the smoke); neighbours in
//   that order that can share a draw are merged into one batch.
// Other ties go by the order the items were added, so the same scene gives the same draws.
#include <cstdint>
#include <vector>

namespace kz {

enum class DrawKind : std::uint8_t { Mesh, Particles, Line };

struct DrawItem {
    DrawKind kind = DrawKind::Mesh;
    std::uint8_t blend = 0;  // 0 opaque, 1 alpha, 2 additive
    bool mirrored = false;   // its transform turns the winding around
    int queue = 2000;
    const void* source = nullptr;   // the renderer component
    const void* program = nullptr;  // the shader it draws with
    const void* material = nullptr;
    const void* geometry = nullptr;  // the mesh (meshes only)
    std::uint64_t lights = 0;        // which lights reach it, as the backend keys them
    float distance = 0;              // from the camera
    std::uint32_t payload = 0;       // the backend's own index (per-instance data)
    std::uint32_t order = 0;         // set by add()
};

struct DrawBatch {
    std::uint32_t first = 0, count = 0;  // items()[first, first + count)
};

class DrawList {
public:
    static constexpr int kTransparentQueue = 2500;

    void clear();
    void add(const DrawItem& item);
    // Sorts the items and forms the batches (see the order above).
    void build();

    const std::vector<DrawItem>& items() const { return items_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    bool empty() const { return items_.empty(); }

    // Whether two items can go out as one draw.
    static bool shareDraw(const DrawItem& a, const DrawItem& b);

private:
    std::vector<DrawItem> items_, sorted_;
    std::vector<DrawBatch> batches_, groups_;
};

}  // namespace kz
