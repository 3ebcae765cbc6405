// Fuzz target: the asset pack index reader. Any bytes may arrive as a downloaded pack; the
// reader must refuse or accept them without a crash, and whatever it accepts must keep its
// promises: every entry inside the file's data area and every name a safe asset path.
#include "platform/assetpacks/PackArchive.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kz::PackIndex index;
    std::string error;
    if (!kz::parsePackIndex(std::span(data, size), size, index, error)) {
        if (!index.entries.empty() || error.empty()) std::abort();
        return 0;
    }
    for (const kz::PackEntry& e : index.entries) {
        std::string why;
        if (!kz::isSafePackEntryName(e.name, why)) std::abort();
        if (e.offset < kz::kPackHeaderSize || e.offset > size || e.size > size - e.offset) std::abort();
    }
    return 0;
}
