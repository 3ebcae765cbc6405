#pragma once
// Where the game's data files live. Chosen once at start, in this order: the runner's
// --content flag, $KOZMIK_CONTENT_DIR, "content" next to the executable, the install's share
// folder, then the source tree the program was built from.
#include <filesystem>
#include <optional>
#include <string_view>

namespace kz {

const std::filesystem::path& contentDir();
void setContentDir(std::filesystem::path dir);

// Finds the folder as described above; argv0 is the program's own path (may be empty).
std::filesystem::path findContentDir(std::string_view argv0);

// A path inside the content folder for a relative asset path. Refuses absolute paths and paths
// that climb out of the folder ("..") with a message, since scene data is outside input.
std::optional<std::filesystem::path> contentPath(std::string_view relative, std::string& error);

}  // namespace kz
