#pragma once
// Reading a data or asset file. Such files are outside input (the content folder, asset packs,
// a path on the command line): only a regular file is read, wherever a link points, and only up
// to a size limit, so a pipe cannot block the game for ever and a link to a device such as
// /dev/zero cannot read until memory runs out.
#include <cstddef>
#include <filesystem>
#include <string>

namespace kz {

// Far above any file the game ships; a larger one is refused rather than read.
inline constexpr std::size_t kMaxAssetFileBytes = std::size_t{256} << 20;

// Reads the whole file into `bytes`. False with `why` set ("No such file or directory", "it is
// a folder, not a file", "it is 300000000 bytes, more than the limit of 268435456", ...); callers
// put the kind of file and its path in front.
bool readAssetFile(const std::filesystem::path& file, std::string& bytes, std::string& why,
                   std::size_t maxBytes = kMaxAssetFileBytes);

// The same checks for a library that reads the file itself: an open descriptor positioned at the
// start (the caller closes it), or -1 with `why` set.
int openAssetFile(const std::filesystem::path& file, std::string& why, std::size_t maxBytes = kMaxAssetFileBytes);

}  // namespace kz
