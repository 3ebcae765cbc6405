#include "localization/TextResource.h"

#include "platform/data/ContentDir.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace kz {

TextResource TextResource::fromFile(const std::filesystem::path& file) {
    TextResource r;
    r.path = file.string();
    r.file = r.path;
    return r;
}

TextResource TextResource::fromText(std::string name, std::string text) {
    TextResource r;
    r.path = std::move(name);
    r.text = std::move(text);
    return r;
}

bool TextResource::read(std::string& out, std::string& error, std::size_t maxBytes) const {
    if (text) {
        out = *text;
        return true;
    }
    std::string f = file;
    if (f.empty()) {
        std::string err;
        auto p = contentPath(path, err);
        if (!p) {
            error = err;
            return false;
        }
        f = p->string();
    }
    std::error_code ec;
    if (std::filesystem::is_directory(f, ec)) {
        error = fmt::format("\"{}\" is a folder, not a file", f);
        return false;
    }
    std::ifstream in(f, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot open \"{}\": {}", f, std::strerror(errno));
        return false;
    }
    std::string data;
    char buf[64 * 1024];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        data.append(buf, static_cast<size_t>(in.gcount()));
        if (data.size() > maxBytes) {
            error = fmt::format("\"{}\" is larger than the limit of {} bytes", f, maxBytes);
            return false;
        }
    }
    if (in.bad()) {
        error = fmt::format("cannot read \"{}\"", f);
        return false;
    }
    out = std::move(data);
    return true;
}

bool FieldTraits<TextResource>::fromJson(TextResource& v, const Json& j, LoadContext& ctx, std::string& e) {
    if (!j.is_string()) return fieldio::fail(e, "a text resource path such as \"strings/en.xml\"", j);
    TextResource r;
    r.path = j.get<std::string>();
    if (r.path.empty()) return e = "a text resource path may not be empty", false;
    // The loader's resolver checks the path; the file itself is read from the content folder
    // when the manager is created (a resolver that answers with an absolute path names it).
    std::string err;
    std::string resolved = ctx.resolveAsset ? ctx.resolveAsset(r.path, err) : (contentPath(r.path, err) ? r.path : "");
    if (resolved.empty()) {
        e = err.empty() ? "text resource \"" + r.path + "\" is not a content path" : err;
        return false;
    }
    if (std::filesystem::path(resolved).is_absolute()) r.file = resolved;
    v = std::move(r);
    return true;
}

}  // namespace kz
