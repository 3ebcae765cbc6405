#pragma once
// A text resource of scene data: a text file that `languageFiles` lists.
//
// In scene data it is written as a path relative to the content folder ("strings/en.xml"); the
// scene loader's asset resolver refuses paths that leave that folder, and the file is read
// from the content folder (kz::contentDir()) when the manager is created. Code that builds
// objects itself (tests, tools) makes one with fromFile (any path) or fromText (the text
// itself, no file).
#include "platform/core/Reflection.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kz {

struct TextResource {
    std::string path;                  // as written in scene data, or the file's path
    std::string file;                  // the file to read; empty: `path` inside the content folder
    std::optional<std::string> text;   // the text itself, for resources that are no file

    static TextResource fromFile(const std::filesystem::path& file);
    static TextResource fromText(std::string name, std::string text);

    // The resource's name in messages.
    const std::string& name() const { return path; }
    // Reads the whole text; false with a message if the file cannot be read or is larger than
    // maxBytes.
    bool read(std::string& out, std::string& error, std::size_t maxBytes) const;
};

template <>
struct FieldTraits<TextResource> {
    static const char* kind() { return "text resource"; }
    static bool fromJson(TextResource& v, const Json& j, LoadContext& ctx, std::string& e);
    static Json toJson(const TextResource& v);
    static void copy(TextResource& d, const TextResource& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(TextResource);

}  // namespace kz
