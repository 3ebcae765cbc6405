#pragma once
// Small file helpers shared by the generators: whole-file reads and writes that make the
// folders they need and report failures as text.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace artkit {

bool writeTextFile(const std::filesystem::path& file, const std::string& text, std::string& error);
bool writeBinaryFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, std::string& error);
bool readTextFile(const std::filesystem::path& file, std::string& text, std::string& error);
bool readBinaryFile(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace artkit
