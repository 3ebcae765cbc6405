#pragma once
// Finds the localization keys that scene and template files name, so a test can check that
// both string tables hold each of them.
//
// A component in those files is any JSON object with a string "type" and an object "fields"
// ({"type":"LocalizationUIText","enabled":true,"fields":{"key":"Mission1"}}), wherever it sits;
// the object path in reports is built from the "name"s of the enclosing scene objects.
#include <filesystem>
#include <string>
#include <vector>

namespace kz::test {

struct KeyField {
    std::string componentType;
    std::string field;  // a string field, or a list of strings
};

struct FoundKey {
    std::string file;       // file name
    std::string object;     // "Canvas/Title"
    std::string component;  // "LocalizationUIText"
    std::string field;      // "key"
    std::string key;
};

// The two label components and their `key`.
const std::vector<KeyField>& labelKeyFields();
// Every scene-configured field that holds a localization key: the labels, the loading screen's
// title, description and hints (1.4), the showroom items (7.1), the technologies (7.2) and the
// typed text (5.5).
const std::vector<KeyField>& allKeyFields();

// Scans every *.json file directly in `folder` (none if the folder does not exist). Files that
// cannot be read or parsed (comments allowed) are reported in `errors`.
std::vector<FoundKey> scanLocalizationKeys(const std::filesystem::path& folder, const std::vector<KeyField>& fields,
                                           std::vector<std::string>& errors);

}  // namespace kz::test
