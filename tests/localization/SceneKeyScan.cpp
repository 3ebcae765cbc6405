/*
 * Collects the strings held in chosen component fields across one folder of JSON files. A caller
 * passes one of the two field lists, or its own, to scanLocalizationKeys, which parses the files
 * one by one in sorted order and hands each document to walk. walk recurses through the tree,
 * passing the object path down and appending its finds to one shared vector, duplicates included.
 * A file that fails adds a line to the error list and the scan moves on to the next.
 */
#include "SceneKeyScan.h"

#include "platform/core/Json.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kz::test {

namespace fs = std::filesystem;

const std::vector<KeyField>& labelKeyFields() {
    static const std::vector<KeyField> f = {{"LocalizationUIText", "key"}, {"LocalizationUITextPro", "key"}};
    return f;
}

const std::vector<KeyField>& allKeyFields() {
    static const std::vector<KeyField> f = {
        {"LocalizationUIText", "key"},     {"LocalizationUITextPro", "key"},
        {"LO_LoadingScreen", "titleText"}, {"LO_LoadingScreen", "titleDescText"},
        {"LO_LoadingScreen", "HintList"},  {"MarketItem", "itemName"},
        {"MarketItem", "desc"},            {"MarketItem", "package"},
        {"MarketTechnologies", "İsim"},    {"MarketTechnologies", "Paket"},
        {"MarketTechnologies", "Açıklama"}, {"TextTyper", "text_code"},
    };
    return f;
}

namespace {

void walk(const Json& j, const std::string& objectPath, const std::string& file, const std::vector<KeyField>& fields,
          std::vector<FoundKey>& out) {
    if (j.is_array()) {
        for (const Json& e : j) walk(e, objectPath, file, fields, out);
        return;
    }
    if (!j.is_object()) return;
    std::string path = objectPath;
    // Only a named object that also has components or children lengthens the path, so a name
    // inside plain data stays out of it: "Title" below "Canvas" gives "Canvas/Title".
    if (auto n = j.find("name"); n != j.end() && n->is_string() && (j.contains("components") || j.contains("children")))
        path = path.empty() ? n->get<std::string>() : path + "/" + n->get<std::string>();
    auto type = j.find("type");
    auto values = j.find("fields");
    if (type != j.end() && type->is_string() && values != j.end() && values->is_object()) {
        for (const KeyField& kf : fields) {
            if (kf.componentType != type->get<std::string>()) continue;
            auto v = values->find(kf.field);
            if (v == values->end()) continue;
            auto add = [&](const Json& s) {
                if (s.is_string()) out.push_back({file, path, kf.componentType, kf.field, s.get<std::string>()});
            };
            if (v->is_array())
                for (const Json& s : *v) add(s);
            else
                add(*v);
        }
    }
    // Descends into a matched component's own members too, so components nested at any depth are
    // found.
    for (auto it = j.begin(); it != j.end(); ++it) walk(*it, path, file, fields, out);
}

}  // namespace

std::vector<FoundKey> scanLocalizationKeys(const fs::path& folder, const std::vector<KeyField>& fields,
                                           std::vector<std::string>& errors) {
    std::vector<FoundKey> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no guaranteed order; sorting keeps the results and errors the same
    // from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            errors.push_back(p.string() + ": cannot be read");
            continue;
        }
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // With exceptions off, bad input yields a discarded value, which has to be tested before
        // walk sees it.
        Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
        if (j.is_discarded()) {
            errors.push_back(p.string() + ": not valid JSON");
            continue;
        }
        walk(j, "", p.filename().string(), fields, out);
    }
    return out;
}

}  // namespace kz::test
