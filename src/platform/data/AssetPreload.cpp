/*
 * Keeps one process-wide list of asset kinds and picks the kind for a path by asking each in the
 * order they were added. The list has no lock, so kinds have to be registered before worker
 * threads ask.
 */
#include "platform/data/AssetPreload.h"

#include <cctype>

namespace kz {

namespace {
std::vector<PreloadKind>& kinds() {
    static std::vector<PreloadKind> k;
    return k;
}
}  // namespace

void addPreloadKind(PreloadKind kind) {
    for (PreloadKind& k : kinds())
        if (k.name == kind.name) {
            k = std::move(kind);
            return;
        }
    kinds().push_back(std::move(kind));
}

// The pointer leads into the vector, so it holds only until another kind is added.
const PreloadKind* preloadKindFor(std::string_view path) {
    for (const PreloadKind& k : kinds())
        if (k.claims && k.claims(path)) return &k;
    return nullptr;
}

const std::vector<PreloadKind>& preloadKinds() { return kinds(); }

bool hasExtension(std::string_view path, std::initializer_list<std::string_view> extensions) {
    for (std::string_view ext : extensions) {
        // A bare ".wav" does not count: something must precede the extension.
        if (path.size() <= ext.size()) continue;
        const std::string_view tail = path.substr(path.size() - ext.size());
        bool same = true;
        for (size_t i = 0; i < ext.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(tail[i])) == std::tolower(static_cast<unsigned char>(ext[i]));
        if (same) return true;
    }
    return false;
}

}  // namespace kz
