// The shared mission templates: each loads with its root named as the scenes look it up, and the
// HealthTest scene carries exact copies of them (scene files cannot embed a template, so the
// scene holds its own; this keeps the two from drifting apart).
#include "combat/MissionKit.h"
#include "platform/data/JsonText.h"
#include "support/CaseName.h"

#include <fstream>
#include <map>
#include <sstream>

using namespace kz;

namespace {

Json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    JsonDocument doc;
    std::string error;
    EXPECT_TRUE(parseJsonText(text.str(), doc, error)) << file << ": " << error;
    return doc.value;
}

const Json* findNamed(const Json& object, const std::string& name) {
    if (object.value("name", "") == name) return &object;
    if (object.contains("children"))
        for (const Json& c : object["children"])
            if (const Json* found = findNamed(c, name)) return found;
    return nullptr;
}

void pathsOfIds(const Json& o, const std::string& path, std::map<std::string, std::string>& out) {
    if (o.contains("id")) out[o["id"].get<std::string>()] = path;
    if (o.contains("children"))
        for (const Json& c : o["children"]) pathsOfIds(c, path + "/" + c.value("name", ""), out);
}

// The tree without its ids, references inside it written as the path of the object they name.
Json normalised(const Json& v, const std::map<std::string, std::string>& ids) {
    if (v.is_object()) {
        Json out = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "id") out[it.key()] = normalised(*it, ids);
        return out;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json& x : v) out.push_back(normalised(x, ids));
        return out;
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s.size() > 1 && s[0] == '#')
            if (auto it = ids.find(s.substr(1)); it != ids.end()) return "-> " + it->second;
    }
    return v;
}

Json normalised(const Json& root) {
    std::map<std::string, std::string> ids;
    pathsOfIds(root, ".", ids);
    return normalised(root, ids);
}

struct TemplateCase {
    const char* name;
    const char* root;  // the object name the game looks the copy up by
};

class SharedTemplate : public ::testing::TestWithParam<TemplateCase> {};

}  // namespace

TEST_P(SharedTemplate, LoadsAndIsCopiedExactlyIntoTheHealthTestScene) {
    const TemplateCase& c = GetParam();
    kz::test::registerMissionKitTypes();
    test::Game game;
    std::string error;
    GameObject* t = game.library.templateNamed(c.name, game.engine.world(), error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->name(), c.root);

    const std::filesystem::path content = KOZMIK_CONTENT_DIR;
    const Json object = readJson(content / "templates" / (std::string(c.name) + ".json"))["object"];
    const Json scene = readJson(content / "scenes" / "HealthTest.json");
    const Json* copy = nullptr;
    for (const Json& o : scene["objects"])
        if ((copy = findNamed(o, c.root))) break;
    ASSERT_NE(copy, nullptr) << "HealthTest has no object \"" << c.root << "\"";
    EXPECT_EQ(normalised(*copy), normalised(object));
}

INSTANTIATE_TEST_SUITE_P(
    All, SharedTemplate,
    ::testing::Values(TemplateCase{"HealthBar", "Can"}, TemplateCase{"ResultWindow", "BolumBasarili"},
                      TemplateCase{"GameOverPanel", "GameOverPanel"}, TemplateCase{"PauseWindow", "PauseWindow"},
                      TemplateCase{"DamageBlocked", "DamageBlocked"},
                      TemplateCase{"BackgroundMusic", "BackgroundMusic"}, TemplateCase{"ShipShield", "ShipShield"}),
    [](const auto& info) { return std::string(info.param.name); });
