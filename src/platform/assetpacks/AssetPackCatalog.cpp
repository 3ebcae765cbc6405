/*
 * Builds the table of asset packs from two JSON files and works out where packs are found. The
 * settings are read first and create the pack entries; the manifest is read second and fills in
 * file name, size and sum for exactly those entries, so the order cannot be swapped. Both readers
 * stop at the first problem and report it with file and line through a shared helper. The folder
 * search and the address expansion are independent of the readers and keep no state.
 */
#include "platform/assetpacks/AssetPackCatalog.h"

#include "platform/assetpacks/PackArchive.h"
#include "platform/data/JsonText.h"

#include <cstdlib>
#include <set>

#ifndef KOZMIK_DEFAULT_PACKS_DIR
// Used when the build defines no folder of its own; being relative, it is resolved against the
// working directory.
#define KOZMIK_DEFAULT_PACKS_DIR "assetpacks"
#endif

namespace kz {

namespace fs = std::filesystem;

// The spellings are the ones readAssetPackSettings accepts for "delivery"; keep the two in step.
std::string_view toString(AssetPackDelivery d) {
    switch (d) {
        case AssetPackDelivery::InstallTime: return "install-time";
        case AssetPackDelivery::FastFollow: return "fast-follow";
        case AssetPackDelivery::OnDemand: return "on-demand";
    }
    return "?";
}

// The pointer refers into the packs vector, so it dangles once that vector is changed or
// destroyed.
const AssetPackInfo* AssetPackSettings::find(std::string_view name) const {
    for (const AssetPackInfo& p : packs)
        if (p.name == name) return &p;
    return nullptr;
}

namespace {

// Always returns false, so a reader can set the error and leave in one statement. The pointer is a
// JSON pointer such as "/packs/2", from which the line number is looked up.
bool failAt(const fs::path& file, const JsonDocument& doc, const std::string& pointer, const std::string& what,
            std::string& error) {
    error = file.string() + ":" + std::to_string(doc.lineOf(pointer)) + ": " + what;
    return false;
}

// The name is later joined to a folder, so '/' is not among the accepted characters and the file
// stays directly in that folder. "." and ".." would pass the character test and are refused
// separately. The cast matters because isalnum is undefined for negative char values.
bool plainName(const std::string& s) {
    if (s.empty() || s.size() > 128 || s == "." || s == "..") return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

}  // namespace

bool readAssetPackSettings(const fs::path& file, AssetPackSettings& out, std::string& error) {
    // The result is cleared first and filled along the way, so after a failure it may hold part of
    // the settings.
    out = AssetPackSettings{};
    JsonDocument doc;
    if (!readJsonFile(file, doc, error)) return false;
    const Json& j = doc.value;
    if (!j.is_object()) return failAt(file, doc, "", "expected an object", error);
    // Unknown keys are errors, so a misspelled "stallSecond" is reported instead of silently
    // leaving the default in force.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "downloadBaseUrl" && it.key() != "stallSeconds" && it.key() != "connectSeconds" && it.key() != "packs")
            return failAt(file, doc, "/" + pointerEscape(it.key()), "unknown key \"" + it.key() + "\"", error);
    if (!j.contains("downloadBaseUrl") || !j["downloadBaseUrl"].is_string())
        return failAt(file, doc, "", "\"downloadBaseUrl\" must be a text", error);
    out.downloadBaseUrl = j["downloadBaseUrl"].get<std::string>();
    for (const char* key : {"stallSeconds", "connectSeconds"}) {
        // An absent limit keeps the default from the struct; a given one must lie above 0 and at
        // most 3600.
        if (!j.contains(key)) continue;
        if (!j[key].is_number() || j[key].get<double>() <= 0 || j[key].get<double>() > 3600)
            return failAt(file, doc, std::string("/") + key, std::string("\"") + key + "\" must be a number of seconds above 0", error);
        (std::string_view(key) == "stallSeconds" ? out.stallSeconds : out.connectSeconds) = j[key].get<double>();
    }
    if (!j.contains("packs") || !j["packs"].is_array()) return failAt(file, doc, "", "\"packs\" must be a list", error);
    std::set<std::string> names;
    for (size_t i = 0; i < j["packs"].size(); ++i) {
        const std::string ptr = "/packs/" + std::to_string(i);
        const Json& p = j["packs"][i];
        if (!p.is_object()) return failAt(file, doc, ptr, "a pack is an object", error);
        AssetPackInfo info;
        if (!p.contains("name") || !p["name"].is_string() || !plainName(p["name"].get<std::string>()))
            return failAt(file, doc, ptr, "a pack needs a \"name\" of letters, digits, '_', '-' and '.'", error);
        info.name = p["name"].get<std::string>();
        // find() returns the first match, so a second pack of the same name could never be
        // reached.
        if (!names.insert(info.name).second) return failAt(file, doc, ptr, "the pack \"" + info.name + "\" is listed twice", error);
        const std::string delivery = p.value("delivery", "");
        if (delivery == "install-time") info.delivery = AssetPackDelivery::InstallTime;
        else if (delivery == "fast-follow") info.delivery = AssetPackDelivery::FastFollow;
        else if (delivery == "on-demand") info.delivery = AssetPackDelivery::OnDemand;
        else return failAt(file, doc, ptr, "\"delivery\" is \"install-time\", \"fast-follow\" or \"on-demand\"", error);
        const std::string kind = p.value("kind", "");
        if (kind != "bundle" && kind != "discrete") return failAt(file, doc, ptr, "\"kind\" is \"bundle\" or \"discrete\"", error);
        info.singleBundle = kind == "bundle";
        if (!p.contains("files") || !p["files"].is_array()) return failAt(file, doc, ptr, "\"files\" must be a list of content paths", error);
        for (const Json& f : p["files"]) {
            std::string why;
            const std::string path = f.is_string() ? f.get<std::string>() : "";
            // A folder such as "textures/" is checked as "textures", but stored with its slash,
            // which marks it as a folder.
            const std::string bare = !path.empty() && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
            if (!isSafePackEntryName(bare, why))
                return failAt(file, doc, ptr + "/files", "\"" + path + "\" is not a content path: " + why, error);
            info.files.push_back(path);
        }
        out.packs.push_back(std::move(info));
    }
    return true;
}

bool readAssetPackManifest(const fs::path& file, AssetPackSettings& settings, std::string& error) {
    JsonDocument doc;
    if (!readJsonFile(file, doc, error)) return false;
    const Json& j = doc.value;
    if (!j.is_object() || !j.contains("packs") || !j["packs"].is_array())
        return failAt(file, doc, "", "expected {\"packs\": [...]}", error);
    // Driven by the settings: a pack that only the manifest lists is ignored, while one missing
    // from the manifest is an error. Packs handled before a failure keep their new values.
    for (AssetPackInfo& info : settings.packs) {
        const Json* found = nullptr;
        for (const Json& p : j["packs"])
            if (p.is_object() && p.value("name", "") == info.name) found = &p;
        if (!found) return failAt(file, doc, "", "the pack \"" + info.name + "\" is missing (rebuild the packs)", error);
        const Json& p = *found;
        const std::string name = p.value("file", "");
        const std::string sum = p.value("sha256", "");
        if (!plainName(name)) return failAt(file, doc, "", info.name + ": \"file\" must be a plain file name", error);
        // The sum is later compared as text with the computed one, so upper-case digits are
        // refused here.
        if (sum.size() != 64 || sum.find_first_not_of("0123456789abcdef") != std::string::npos)
            return failAt(file, doc, "", info.name + ": \"sha256\" must be 64 lower-case hex digits", error);
        if (!p.contains("size") || !p["size"].is_number_integer() || p["size"].get<long long>() < 0)
            return failAt(file, doc, "", info.name + ": \"size\" must be a whole number of bytes", error);
        info.fileName = name;
        info.sha256 = sum;
        info.size = p["size"].get<std::uint64_t>();
    }
    return true;
}

fs::path findAssetPacksDir() {
    if (const char* env = std::getenv("KOZMIK_PACKS_DIR"); env && *env) return env;
    std::error_code ec;
    // The link names the running program itself, so the search does not depend on the working
    // directory. For /opt/game/bin/game it tries /opt/game/bin/assetpacks, then the folder under
    // /opt/game/share; a candidate counts only if it holds a manifest.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path bin = exe.parent_path();
        for (const fs::path& candidate : {bin / "assetpacks", bin.parent_path() / "share" / "kozmik" / "assetpacks"})
            if (fs::is_regular_file(candidate / "manifest.json", ec)) return candidate;
    }
    return KOZMIK_DEFAULT_PACKS_DIR;
}

std::string expandPackBaseUrl(std::string_view url, const fs::path& packsDir) {
    std::string out(url);
    const std::string mark = "{packs}";
    if (auto at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), packsDir.string());
    if (out.empty() || out.back() != '/') out.push_back('/');
    return out;
}

}  // namespace kz
