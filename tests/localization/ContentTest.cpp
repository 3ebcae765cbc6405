// The shipped string tables content/strings/en.xml (ID 0) and tr.xml (ID 1): they parse, they
// hold the same keys, every key the code asks for, and every key the scene files name.
#include "localization/StringTableParser.h"

#include "SceneKeyScan.h"
#include "TestSupport.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace kz {
namespace {

namespace fs = std::filesystem;

// Checks the shipped string tables as data, without running the game's scenes. load() parses one
// table, and keysOf(), valueOf() and codePoints() turn it into what the tests compare: its key
// set, a single value, or a length in letters. The key set is held against the other table,
// against the list in codeKeys() and against the keys found by scanning scene and template files.
// Two tests reach further: one reads the tables through LocalizationManager, and the last proves
// the scan itself on files it writes.
const fs::path kContent = KOZMIK_CONTENT_DIR;

// The file is opened in binary mode so that the parser sees its bytes unchanged. EXPECT is used
// because ASSERT cannot stand in a function that returns a value; after a failure the caller goes
// on with whatever was parsed.
Language load(const std::string& file) {
    fs::path p = kContent / "strings" / file;
    std::ifstream in(p, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << p;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Language lang;
    std::string error;
    EXPECT_TRUE(parseStringTable(text, p.string(), lang, error)) << error;
    return lang;
}

// A set hides repeated keys, so duplicates have to be looked for in the list itself, as
// NoKeyTwiceAndNoStrayBlanks does.
std::set<std::string> keysOf(const Language& lang) {
    std::set<std::string> keys;
    for (auto& kv : lang.textKeyValueList) keys.insert(kv.key);
    return keys;
}

// Returns the first match, or null when the key is absent. The pointer leads into the table passed
// in and must not outlive it.
const std::string* valueOf(const Language& lang, const std::string& key) {
    for (auto& kv : lang.textKeyValueList)
        if (kv.key == key) return &kv.value;
    return nullptr;
}

size_t codePoints(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are left out, so each letter counts
    // once: "Türkçe" has 8 bytes but gives 6.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The keys that the game's code asks for.
std::vector<std::string> codeKeys() {
    // This list is written by hand and not gathered from the sources, so a new key used in code
    // must be added here to be checked.
    std::vector<std::string> k;
    for (int n = 1; n <= 4; ++n) {
        k.push_back("Mission" + std::to_string(n));
        k.push_back("Mission" + std::to_string(n) + "_a");
    }
    // Stops at 3, unlike the loop above: no such key is expected for Mission4.
    for (int n = 1; n <= 3; ++n) k.push_back("Mission" + std::to_string(n) + "MustPassed");
    for (const char* s : {"darkEnergy", "skill_ready", "not_ready", "scanning", "completed", "bringto_base",
                          "collect_Stone2", "speech1", "speech2", "speech3", "speech4", "coming_soon", "purchased",
                          "selected", "use", "alreadyselected"})
        k.push_back(s);
    // Makes twelve keys, from ship1_sn1 to ship3_sd2.
    for (int ship = 1; ship <= 3; ++ship)
        for (const char* part : {"_sn1", "_sn2", "_sd1", "_sd2"}) k.push_back("ship" + std::to_string(ship) + part);
    return k;
}

class Content : public test::LocalizationTest {};

TEST_F(Content, TablesParseWithTheirIds) {
    Language en = load("en.xml");
    Language tr = load("tr.xml");
    EXPECT_EQ(en.languageID, 0);
    EXPECT_EQ(tr.languageID, 1);
    EXPECT_EQ(en.languageString, "English");
    EXPECT_EQ(tr.languageString, "Türkçe");
    // Keeps an almost empty table from passing just because it parsed.
    EXPECT_GT(en.textKeyValueList.size(), 50u);
}

TEST_F(Content, BothTablesHoldTheSameKeys) {
    std::set<std::string> en = keysOf(load("en.xml"));
    std::set<std::string> tr = keysOf(load("tr.xml"));
    // Differences are gathered in both directions before anything is checked, so one run names all
    // the missing keys.
    std::string onlyEn, onlyTr;
    for (auto& k : en)
        if (!tr.count(k)) onlyEn += " \"" + k + "\"";
    for (auto& k : tr)
        if (!en.count(k)) onlyTr += " \"" + k + "\"";
    EXPECT_TRUE(onlyEn.empty()) << "in en.xml but not in tr.xml:" << onlyEn;
    EXPECT_TRUE(onlyTr.empty()) << "in tr.xml but not in en.xml:" << onlyTr;
}

TEST_F(Content, NoKeyTwiceAndNoStrayBlanks) {
    for (const char* file : {"en.xml", "tr.xml"}) {
        Language lang = load(file);
        std::set<std::string> seen;
        for (auto& kv : lang.textKeyValueList) {
            // insert() reports false in second when the key was already there.
            EXPECT_TRUE(seen.insert(kv.key).second) << file << ": key \"" << kv.key << "\" appears twice";
            EXPECT_FALSE(kv.key.empty()) << file;
            // The one key that must have an empty value. It leaves the loop early, before the
            // check that values are not empty.
            if (kv.key == "empty_text") {
                EXPECT_EQ(kv.value, "") << file;
                continue;
            }
            EXPECT_FALSE(kv.value.empty()) << file << ": \"" << kv.key << "\" is empty";
            // EXPECT does not stop the test, and front() and back() may not be called on an empty
            // string.
            if (kv.value.empty()) continue;
            auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
            EXPECT_FALSE(blank(kv.value.front()) || blank(kv.value.back()))
                << file << ": \"" << kv.key << "\" starts or ends with a blank: [" << kv.value << "]";
            EXPECT_EQ(kv.value.find("Undefined"), std::string::npos) << file << ": " << kv.key;
        }
    }
}

TEST_F(Content, EveryKeyTheCodeAsksForIsThere) {
    for (const char* file : {"en.xml", "tr.xml"}) {
        std::set<std::string> keys = keysOf(load(file));
        for (const std::string& k : codeKeys()) EXPECT_TRUE(keys.count(k)) << file << " lacks \"" << k << "\"";
    }
}

TEST_F(Content, TurkishTableIsWrittenWithTurkishLetters) {
    Language tr = load("tr.xml");
    std::string all;
    for (auto& kv : tr.textKeyValueList) all += kv.value;
    // These letters lie outside ASCII, so a table typed with plain substitutes or saved in another
    // encoding would lack their UTF-8 bytes.
    for (const char* letter : {"ı", "ş", "ğ", "ü", "ö", "ç", "İ"})
        EXPECT_NE(all.find(letter), std::string::npos) << "no \"" << letter << "\" anywhere in tr.xml";
    EXPECT_EQ(*valueOf(tr, "use"), "Kullan");
}

TEST_F(Content, CommanderSpeechesFitTheirTypingTime) {
    // The rocket launch types each speech letter by letter (one frame plus 0.05 s a letter)
    // and moves on after a fixed time: speech1 13.5 s, speech2 14.5 s, speech3 7.5 s, and
    // speech4 until the bubble is hidden 5.3 s later. At 60 frames a second a letter takes
    // 1/60 + 0.05 s.
    const double perLetter = 1.0 / 60.0 + 0.05;
    // A letter takes 1/15 s, so the budgets allow 202, 217, 112 and 79 letters. Changing a wait in
    // the rocket launch means changing its number here too.
    const std::pair<const char*, double> budgets[] = {
        {"speech1", 13.5}, {"speech2", 14.5}, {"speech3", 7.5}, {"speech4", 5.3}};
    for (const char* file : {"en.xml", "tr.xml"}) {
        Language lang = load(file);
        for (auto& [key, seconds] : budgets) {
            const std::string* v = valueOf(lang, key);
            // Has to be an ASSERT, since the pointer is dereferenced next.
            ASSERT_NE(v, nullptr) << file << " " << key;
            // Counts letters and not bytes; otherwise the two-byte Turkish letters would be
            // charged twice.
            double typing = codePoints(*v) * perLetter;
            EXPECT_LE(typing, seconds) << file << ": \"" << key << "\" takes " << typing << " s to type, more than "
                                       << seconds << " s";
        }
    }
}

TEST_F(Content, ManagerReadsTheShippedTablesByDeviceLanguage) {
    Engine engine;
    // The device language is set before the manager is added, here and again for "de" below, so
    // that each manager finds it in place.
    setLanguage("tr");
    addManager(engine, LocalizationManager::contentTables(kContent), "TR");
    EXPECT_EQ(LocalizationManager::instance.GetText("use"), "Kullan");
    // The temporary table lives until the comparison is finished, which is as long as the pointer
    // into it is used.
    EXPECT_EQ(LocalizationManager::instance.GetText("Mission4"), *valueOf(load("tr.xml"), "Mission4"));
    // No table exists for German, so the second manager is expected to fall back to English: "use"
    // gives "Use".
    setLanguage("de");
    // Capturing starts before the second manager is added, so messages logged while it loads the
    // tables are caught.
    log::Capture capture;
    auto& m = addManager(engine, LocalizationManager::contentTables(kContent), "DE");
    EXPECT_EQ(m.languages().size(), 2u);
    EXPECT_FALSE(capture.contains(LogLevel::Error, "")) << "the shipped tables load without an error";
    EXPECT_EQ(LocalizationManager::instance.GetText("use"), "Use");
    EXPECT_EQ(LocalizationManager::instance.GetText("empty_text"), "");
}

// Every key that a scene or template file configures is in both tables. While no scene uses
// the label components yet this passes without checking anything.
TEST_F(Content, EveryKeyNamedByASceneFileIsInBothTables) {
    std::set<std::string> en = keysOf(load("en.xml"));
    std::set<std::string> tr = keysOf(load("tr.xml"));
    std::vector<std::string> errors;
    // The three scans share one error list and their finds are joined below. Scenes are read with
    // both field sets, templates with the wider one.
    std::vector<test::FoundKey> found = test::scanLocalizationKeys(kContent / "scenes", test::labelKeyFields(), errors);
    std::vector<test::FoundKey> more = test::scanLocalizationKeys(kContent / "templates", test::allKeyFields(), errors);
    std::vector<test::FoundKey> sceneFields = test::scanLocalizationKeys(kContent / "scenes", test::allKeyFields(), errors);
    found.insert(found.end(), more.begin(), more.end());
    found.insert(found.end(), sceneFields.begin(), sceneFields.end());
    // A file that could not be scanned fails the test, as its keys would otherwise go unchecked
    // without notice.
    for (const std::string& e : errors) ADD_FAILURE() << e;
    for (const test::FoundKey& k : found) {
        EXPECT_TRUE(en.count(k.key)) << k.file << ": " << k.object << " " << k.component << "." << k.field << " = \""
                                     << k.key << "\" is not in en.xml";
        EXPECT_TRUE(tr.count(k.key)) << k.file << ": " << k.object << " " << k.component << "." << k.field << " = \""
                                     << k.key << "\" is not in tr.xml";
    }
}

TEST_F(Content, SceneKeyScanFindsKeysInNestedObjects) {
    test::TempDir dir;
    // The tree holds a label on a child, another on a grandchild, a plain Text that must be
    // ignored, and a loading screen whose keys belong to the wider field set alone.
    dir.write("Menu.json", R"({
      // comments are allowed in scene files
      "scene": "Menu",
      "objects": [
        {"id": "canvas", "name": "Canvas", "components": [], "children": [
          {"id": "t", "name": "Title", "components": [
            {"type": "Text", "enabled": true, "fields": {"text": "x"}},
            {"type": "LocalizationUIText", "enabled": true, "fields": {"key": "Mission1"}}],
           "children": [
             {"id": "s", "name": "Sub", "components": [
               {"type": "LocalizationUITextPro", "fields": {"key": "use"}}]}]}]},
        {"id": "l", "name": "Loader", "components": [
          {"type": "LO_LoadingScreen", "fields": {"titleText": "t1", "HintList": ["h1", "h2"]}}]}
      ]})");
    // The broken file must yield one error without stopping the scan, and the text file neither
    // keys nor an error.
    dir.write("Broken.json", "{ not json");
    dir.write("notes.txt", "ignored");
    std::vector<std::string> errors;
    auto labels = test::scanLocalizationKeys(dir.path(), test::labelKeyFields(), errors);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].file, "Menu.json");
    // Objects are named by their path from the root, so a failure message leads straight to the
    // place in the scene.
    EXPECT_EQ(labels[0].object, "Canvas/Title");
    EXPECT_EQ(labels[0].component, "LocalizationUIText");
    EXPECT_EQ(labels[0].key, "Mission1");
    EXPECT_EQ(labels[1].object, "Canvas/Title/Sub");
    EXPECT_EQ(labels[1].key, "use");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Broken.json"), std::string::npos);

    // Emptied so that the second scan does not start with the first one's error about Broken.json.
    errors.clear();
    auto all = test::scanLocalizationKeys(dir.path(), test::allKeyFields(), errors);
    std::vector<std::string> keys;
    for (auto& k : all) keys.push_back(k.key);
    // A list field gives one key per element, and the keys come in the order in which they stand
    // in the file.
    EXPECT_EQ(keys, (std::vector<std::string>{"Mission1", "use", "t1", "h1", "h2"}));
    // A folder that does not exist gives no keys, so content without templates can still be
    // scanned.
    EXPECT_TRUE(test::scanLocalizationKeys(dir.path() / "none", test::allKeyFields(), errors).empty());
}

}  // namespace
}  // namespace kz
