#pragma once
// Base of the render data that a GPU backend mirrors (meshes, textures). Each asset has an id
// that is never reused and a version bumped on every change, so the backend knows when to
// upload again; ids of destroyed assets are queued for the backend to free its copies.
#include <cstdint>
#include <vector>

namespace kz {

class RenderAsset {
public:
    RenderAsset();
    RenderAsset(const RenderAsset& other);
    RenderAsset& operator=(const RenderAsset& other);
    virtual ~RenderAsset();

    std::uint64_t assetId() const { return id_; }
    unsigned version() const { return version_; }
    void markChanged() { ++version_; }

    // The backend turns tracking on while it lives and collects the ids of freed assets.
    static void setReleaseTracking(bool on);
    static void takeReleased(std::vector<std::uint64_t>& out);

private:
    std::uint64_t id_;
    unsigned version_ = 1;
};

}  // namespace kz
