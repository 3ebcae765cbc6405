/*
 * Turns pack files into a checked index, and entries into a pack file. Reading starts in
 * readPackIndex, which loads the header and as much of the index as there is, and passes them to
 * parsePackIndex, which makes its checks on plain memory. Writing makes its checks first, then
 * lays out header, index and bytes and moves the finished file into place. Both directions share
 * the name rule and the limits, so changing one of those changes what is written as well as what
 * is accepted.
 */
#include "platform/assetpacks/PackArchive.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <set>

namespace kz {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'K', 'Z', 'P', 'K'};

// Goes from the last byte down, so the bytes 10 01 (hex) give 0x01, then 0x0110 = 272. The caller
// makes sure that the bytes are there.
std::uint64_t readLe(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Bits above the given width are dropped without a word, so callers bound the value first.
void writeLe(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

// The returned pointer goes into entries and holds until that vector changes.
const PackEntry* PackIndex::find(std::string_view name) const {
    for (const PackEntry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

// Each refusal uses the comma operator: it sets why, then returns false. On success why is left as
// it was.
bool isSafePackEntryName(std::string_view name, std::string& why) {
    if (name.empty()) return why = "an empty name", false;
    if (name.size() > kMaxPackNameBytes) return why = "a name longer than " + std::to_string(kMaxPackNameBytes) + " bytes", false;
    // Unsigned, because with a signed char the UTF-8 bytes from 0x80 up would be negative and
    // count as control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return why = "a control character in the name", false;
        if (c == '\\') return why = "a backslash in the name", false;
        if (c == ':') return why = "a drive or stream mark (':') in the name", false;
    }
    if (name.front() == '/') return why = "an absolute path", false;
    size_t start = 0;
    // The <= lets a trailing slash show up as an empty last part: for "a/" start becomes 2, equal
    // to the size, and the part is empty. For "a" start also becomes 2, past the size of 1, and
    // the loop ends.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty()) return why = "an empty part (\"//\" or a trailing \"/\")", false;
        if (part == "..") return why = "a \"..\" part that climbs out of the pack", false;
        if (part == ".") return why = "a \".\" part", false;
        start = slash + 1;
    }
    return true;
}

bool parsePackIndex(std::span<const std::uint8_t> head, std::uint64_t fileSize, PackIndex& out, std::string& error) {
    out = PackIndex{};
    // The message is complete before out is cleared, so it may quote an entry that the clearing
    // destroys.
    auto fail = [&](std::string msg) {
        error = std::move(msg);
        out = PackIndex{};
        return false;
    };
    if (fileSize < kPackHeaderSize || head.size() < kPackHeaderSize)
        return fail(fmt::format("{} bytes is too short for a pack header", std::min<std::uint64_t>(fileSize, head.size())));
    if (std::memcmp(head.data(), kMagic, 4) != 0) return fail("not an asset pack (wrong magic)");
    const auto version = static_cast<std::uint32_t>(readLe(head.data() + 4, 4));
    if (version != kPackVersion) return fail(fmt::format("pack version {} is not {}", version, kPackVersion));
    const auto count = static_cast<std::uint32_t>(readLe(head.data() + 8, 4));
    const auto indexBytes = static_cast<std::uint32_t>(readLe(head.data() + 12, 4));
    if (count > kMaxPackEntries) return fail(fmt::format("{} entries is more than the limit of {}", count, kMaxPackEntries));
    if (indexBytes > kMaxPackIndexBytes)
        return fail(fmt::format("an index of {} bytes is more than the limit of {}", indexBytes, kMaxPackIndexBytes));
    const std::uint64_t dataStart = std::uint64_t(kPackHeaderSize) + indexBytes;
    if (dataStart > fileSize) return fail(fmt::format("the index ({} bytes) runs past the end of the file ({} bytes)", indexBytes, fileSize));
    // Here the file is long enough but the caller passed too few of its bytes.
    if (head.size() < dataStart) return fail("the index is cut short");

    const std::uint8_t* p = head.data() + kPackHeaderSize;
    const std::uint8_t* end = head.data() + dataStart;
    std::set<std::string_view> names;
    // Beyond saving time, this keeps the views in names valid: they point into the stored entries,
    // and a reallocation would move short names that live inside their string objects. The limit
    // on count above also bounds this allocation.
    out.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The fixed part of an entry is 8 + 8 + 2 = 18 bytes.
        if (end - p < 18) return fail(fmt::format("entry {} is cut short by the end of the index", i));
        PackEntry e;
        e.offset = readLe(p, 8);
        e.size = readLe(p + 8, 8);
        const auto nameLength = static_cast<size_t>(readLe(p + 16, 2));
        p += 18;
        if (static_cast<size_t>(end - p) < nameLength) return fail(fmt::format("the name of entry {} runs past the index", i));
        e.name.assign(reinterpret_cast<const char*>(p), nameLength);
        p += nameLength;
        std::string why;
        if (!isSafePackEntryName(e.name, why)) return fail(fmt::format("entry {} (\"{}\"): {}", i, e.name, why));
        if (e.offset < dataStart) return fail(fmt::format("entry \"{}\" starts inside the header or index", e.name));
        // Written without offset + size, which could wrap: in a file of 100 bytes, offset 40 with
        // size 2^64 - 10 would add up to 30 and pass. Here the size is compared with 100 - 40 = 60
        // and refused. The first test keeps that subtraction from wrapping.
        if (e.offset > fileSize || e.size > fileSize - e.offset)
            return fail(fmt::format("entry \"{}\" ({} bytes at offset {}) points outside the file ({} bytes)", e.name, e.size,
                                    e.offset, fileSize));
        out.entries.push_back(std::move(e));
        // The view is taken from the stored entry, since e has been moved from.
        if (!names.insert(out.entries.back().name).second)
            return fail(fmt::format("the name \"{}\" appears twice", out.entries.back().name));
    }
    // The entry count and the index size must agree exactly.
    if (p != end) return fail(fmt::format("{} bytes after the last entry of the index", end - p));
    out.fileSize = fileSize;
    return true;
}

bool readPackIndex(const fs::path& file, PackIndex& out, std::string& error) {
    out = PackIndex{};
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return error = file.string() + ": not a file", false;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return error = file.string() + ": " + ec.message(), false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return error = "cannot open " + file.string(), false;
    std::vector<std::uint8_t> head(kPackHeaderSize);
    in.read(reinterpret_cast<char*>(head.data()), kPackHeaderSize);
    // A file shorter than the header leaves head short, and the parser reports it.
    head.resize(static_cast<size_t>(in.gcount()));
    if (head.size() == kPackHeaderSize) {
        // Read as much of the index as the header claims and the file holds; the parser judges it.
        const std::uint64_t claimed = std::min<std::uint64_t>(readLe(head.data() + 12, 4), kMaxPackIndexBytes);
        // With a claim of 5000 bytes in a file of 116, 100 are read, and the parser then refuses
        // the index as running past the end.
        const std::uint64_t available = std::min<std::uint64_t>(claimed, size - kPackHeaderSize);
        head.resize(kPackHeaderSize + static_cast<size_t>(available));
        in.read(reinterpret_cast<char*>(head.data() + kPackHeaderSize), static_cast<std::streamsize>(available));
        head.resize(kPackHeaderSize + static_cast<size_t>(in.gcount()));
    }
    if (!parsePackIndex(head, size, out, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

bool writePack(const fs::path& file, const std::vector<PackInput>& entries, std::string& error) {
    if (entries.size() > kMaxPackEntries) return error = "too many entries for one pack", false;
    std::string index;
    std::set<std::string_view> names;
    for (const PackInput& e : entries) {
        std::string why;
        if (!isSafePackEntryName(e.name, why)) return error = "\"" + e.name + "\": " + why, false;
        if (!names.insert(e.name).second) return error = "the name \"" + e.name + "\" is given twice", false;
        // Only the length counts in this pass; the zeros are thrown away once the header has the
        // index size.
        index.append(18 + e.name.size(), '\0');
    }
    if (index.size() > kMaxPackIndexBytes) return error = "the index is too large", false;
    std::string out(kMagic, 4);
    writeLe(out, kPackVersion, 4);
    writeLe(out, entries.size(), 4);
    writeLe(out, index.size(), 4);
    index.clear();
    // Offsets count from the start of the file, so the data begins after header and index. For "a"
    // with 5 bytes and "bc" with 3 that is 16 + 19 + 20 = 55; "a" lies at 55, "bc" at 60, and the
    // file ends at 63.
    std::uint64_t offset = kPackHeaderSize + 0;
    for (const PackInput& e : entries) offset += 18 + e.name.size();
    for (const PackInput& e : entries) {
        writeLe(index, offset, 8);
        writeLe(index, e.bytes.size(), 8);
        // Two bytes are enough, as the name check allows at most 1024.
        writeLe(index, e.name.size(), 2);
        index += e.name;
        offset += e.bytes.size();
    }
    out += index;
    // Written beside the target and renamed, so a failed write leaves an existing pack as it was.
    const fs::path temp = file.string() + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return error = "cannot write " + temp.string(), false;
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        for (const PackInput& e : entries) f.write(e.bytes.data(), static_cast<std::streamsize>(e.bytes.size()));
        // Flushing brings out errors of buffered writes before the rename, and the end of the
        // block closes the file.
        if (!f.flush()) return error = "cannot write " + temp.string(), false;
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) return error = "cannot move " + temp.string() + " into place: " + ec.message(), false;
    return true;
}

}  // namespace kz
