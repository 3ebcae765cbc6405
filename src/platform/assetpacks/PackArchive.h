#pragma once
// The asset pack file: a small header, an index of entries (name, offset, size) and the entries'
// bytes. All numbers are little-endian.
//
//   0   "KZPK"                      magic
//   4   u32 version (1)
//   8   u32 number of entries
//   12  u32 size of the index in bytes
//   16  index: per entry u64 offset, u64 size, u16 name length, name (UTF-8)
//   ..  the entries' bytes
//
// A pack is outside input (it may come from a download): reading it checks every entry against
// the file (inside the data area, no overflow), every name (an asset path that stays inside the
// pack: no "..", no absolute path, no backslash or drive, no empty or "." parts, no control
// characters) and that no name appears twice. A pack that fails any check is refused whole.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

struct PackEntry {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct PackIndex {
    std::uint64_t fileSize = 0;
    std::vector<PackEntry> entries;  // in file order

    const PackEntry* find(std::string_view name) const;
};

inline constexpr std::uint32_t kPackVersion = 1;
inline constexpr std::uint32_t kPackHeaderSize = 16;
inline constexpr std::uint32_t kMaxPackEntries = 65536;
inline constexpr std::uint32_t kMaxPackIndexBytes = 16u << 20;
inline constexpr std::uint32_t kMaxPackNameBytes = 1024;

// Whether a name may be an entry of a pack; false with the reason.
bool isSafePackEntryName(std::string_view name, std::string& why);

// Reads the index from the first bytes of a pack (header and index; more may follow) of a file
// of fileSize bytes. False with a message on any fault; out is then left empty.
bool parsePackIndex(std::span<const std::uint8_t> head, std::uint64_t fileSize, PackIndex& out, std::string& error);

// Reads and checks the index of a pack file.
bool readPackIndex(const std::filesystem::path& file, PackIndex& out, std::string& error);

struct PackInput {
    std::string name;
    std::string bytes;
};

// Writes a pack with the entries in the order given (the pack tool sorts them, so a pack is the
// same bytes every time). Refuses unsafe or repeated names.
bool writePack(const std::filesystem::path& file, const std::vector<PackInput>& entries, std::string& error);

}  // namespace kz
