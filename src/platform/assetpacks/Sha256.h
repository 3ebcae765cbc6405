#pragma once
// SHA-256 sums (OpenSSL's libcrypto), written as 64 lower-case hex digits, for checking packs
// against the manifest that ships with the game.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kz {

std::string sha256Hex(std::string_view bytes);
// The sum of a whole file; none with a message when it cannot be read.
std::optional<std::string> sha256File(const std::filesystem::path& file, std::string& error);

}  // namespace kz
