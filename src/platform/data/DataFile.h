#pragma once
// Opening and reading files of data and assets on disk. Such files are outside input (the
// content folder, asset packs, a path on the command line): only a regular file is read,
// wherever a link points, and only up to a size limit, so a pipe cannot block the game for ever
// and a link to a device such as /dev/zero cannot read until memory runs out. (Asset paths are
// looked up through AssetFiles.h, which reads through here.)
#include <cstdint>
#include <filesystem>
#include <string>

namespace kz {

// Far above any data file the game ships; a larger one is refused rather than read.
inline constexpr std::uint64_t kMaxDataFileBytes = std::uint64_t{256} << 20;

// Opens a regular file for reading, never waiting on a pipe: a descriptor at the start (the
// caller closes it) with the file's size in *size, or -1 with `why` set ("No such file or
// directory", "it is a folder, not a file", "it is not a regular file (a pipe, device or
// socket)"); callers put the kind of file and its path in front.
int openRegularFile(const std::filesystem::path& file, std::string& why, std::uint64_t* size = nullptr);

// Reads a whole regular file of at most maxBytes ("it is 300000000 bytes, more than the limit of
// 268435456" otherwise).
bool readDataFile(const std::filesystem::path& file, std::string& bytes, std::string& why,
                  std::uint64_t maxBytes = kMaxDataFileBytes);

// Reads `count` bytes at `offset` of an open file, all of them or false with `why` set.
bool readAt(int fd, std::uint64_t offset, std::uint64_t count, std::string& bytes, std::string& why);

}  // namespace kz
