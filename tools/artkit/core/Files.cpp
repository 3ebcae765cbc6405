/*
 * Reads and writes whole files, returning false with a message in `error` on failure. The two
 * writers go through makeParent first and then replace any existing file; the two readers leave
 * the caller's buffer untouched when the file can't be opened. Everything is opened in binary
 * mode, so even text keeps its bytes exactly, with no line-end translation on any platform.
 */
#include "Files.h"

#include <fstream>
#include <iterator>

namespace artkit {

namespace {
bool makeParent(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // A bare file name has no parent and leaves `ec` clear, which counts as success; so does a
    // folder that already exists.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return error = "cannot create " + file.parent_path().string() + ": " + ec.message(), false;
    return true;
}
}  // namespace

bool writeTextFile(const std::filesystem::path& file, const std::string& text, std::string& error) {
    if (!makeParent(file, error)) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open leaves the stream in a failed state, so this one test covers opening as well
    // as writing.
    if (!out) return error = "cannot write " + file.string(), false;
    return true;
}

bool writeBinaryFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (!makeParent(file, error)) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return error = "cannot write " + file.string(), false;
    return true;
}

bool readTextFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return error = "cannot open " + file.string(), false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool readBinaryFile(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return error = "cannot open " + file.string(), false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace artkit
