#include "platform/render/RenderAsset.h"

namespace kz {

namespace {
std::uint64_t nextId = 1;
bool tracking = false;
std::vector<std::uint64_t>& released() {
    static std::vector<std::uint64_t> r;
    return r;
}
}  // namespace

RenderAsset::RenderAsset() : id_(nextId++) {}
RenderAsset::RenderAsset(const RenderAsset&) : id_(nextId++) {}
RenderAsset& RenderAsset::operator=(const RenderAsset&) {
    ++version_;
    return *this;
}
RenderAsset::~RenderAsset() {
    if (tracking) released().push_back(id_);
}

void RenderAsset::setReleaseTracking(bool on) {
    tracking = on;
    if (!on) released().clear();
}

void RenderAsset::takeReleased(std::vector<std::uint64_t>& out) {
    out.swap(released());
    released().clear();
}

}  // namespace kz
