/*
 * Gets the text of a resource from one of three places, tried in this order: the text held in
 * memory, the file named by file, or path looked up in the content folder. The factories and
 * fromJson decide which of these apply by the fields they fill in, and read follows that choice.
 */
#include "localization/TextResource.h"

#include "platform/core/FieldTraits.h"
#include "platform/data/DataFile.h"
#include "platform/data/ContentDir.h"

#include <fmt/format.h>


namespace kz {

TextResource TextResource::fromFile(const std::filesystem::path& file) {
    TextResource r;
    r.path = file.string();
    // With file set, read takes this path as it is and does not go through contentPath.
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
    // An empty text still counts as present; maxBytes applies only to files.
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
    std::string why;
    if (!readDataFile(f, out, why, maxBytes)) {
        error = fmt::format("cannot open \"{}\": {}", f, why);
        return false;
    }
    return true;
}

KZ_FIELD_TYPE_FROM_TRAITS(TextResource)

Json FieldTraits<TextResource>::toJson(const TextResource& v) { return v.path; }

bool FieldTraits<TextResource>::fromJson(TextResource& v, const Json& j, LoadContext& ctx, std::string& e) {
    if (!j.is_string()) return fieldio::fail(e, "a text resource path such as \"strings/en.xml\"", j);
    // Built on the side, so v keeps its old value when the path is refused.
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
    // A relative answer only proves the path acceptable: file stays empty, and read finds the path
    // in the content folder.
    if (std::filesystem::path(resolved).is_absolute()) r.file = resolved;
    v = std::move(r);
    return true;
}

}  // namespace kz
