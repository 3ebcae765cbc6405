// GetText and the manager's creation steps: language choice, the lookup rules, and
// what a bad table does to the tables around it.
#include "TestSupport.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using test::table;

// Both tables have "hello", and each has one key the other lacks. The shared key shows which table
// answered, and the unshared ones show that no other language is tried.
const std::string kEnglish = table("0", "English", {{"hello", "Hello"}, {"only_en", "English only"}});
const std::string kTurkish = table("1", "Türkçe", {{"hello", "Merhaba"}, {"only_tr", "Yalnız Türkçe"}});

// Lookups need no frames: adding a manager runs its creation steps at once, which choose the
// language and parse the tables. The tests therefore set the language and start capturing the log
// first, then add a manager and query it.
class Lookup : public test::LocalizationTest {
protected:
    Engine engine;
    // The order matters to the dump test, which expects the Turkish table at index 1.
    std::vector<TextResource> bothTables() {
        return {TextResource::fromText("en.xml", kEnglish), TextResource::fromText("tr.xml", kTurkish)};
    }
};

TEST_F(Lookup, TurkishDeviceReadsTheTableWithId1) {
    setLanguage("tr");
    // The capture has to exist before the manager is added, because the message is logged during
    // creation.
    log::Capture capture;
    auto& m = addManager(engine, bothTables());
    EXPECT_TRUE(capture.contains(LogLevel::Info, "This system is in Turkish. "));
    EXPECT_EQ(m.languageID(), 1);
    EXPECT_EQ(LocalizationManager::instance.GetText("hello"), "Merhaba");
    EXPECT_EQ(LocalizationManager::Instance().GetText("only_tr"), "Yalnız Türkçe");
    EXPECT_EQ(LocalizationManager::instance.GetText("only_en"), "Undefined") << "no fallback to another language";
    EXPECT_EQ(m.GetText("hello"), "Merhaba");
}

TEST_F(Lookup, EveryOtherDeviceLanguageReadsTheTableWithId0) {
    for (const char* lang : {"en", "de", "ru", "fr", "az", "ja", "C"}) {
        // Clears the instance left by the previous round, so a manager that failed to register
        // itself could not pass on old tables.
        LocalizationManager::instance.reset();
        setLanguage(lang);
        log::Capture capture;
        // All rounds share one engine, so each manager's object gets its own name. No frame runs
        // in between, so a manager that marks itself for removal is not freed yet and m stays
        // valid.
        auto& m = addManager(engine, bothTables(), std::string("Manager-") + lang);
        EXPECT_FALSE(capture.contains(LogLevel::Info, "Turkish")) << lang;
        EXPECT_EQ(m.languageID(), 0) << lang;
        EXPECT_EQ(LocalizationManager::instance.GetText("hello"), "Hello") << lang;
        EXPECT_EQ(LocalizationManager::instance.GetText("only_tr"), "Undefined") << lang;
    }
}

TEST_F(Lookup, LocaleVariablesChooseTheLanguageWithoutAnOverride) {
    // No language is set by the test, so the choice falls to the locale. From "tr_TR.UTF-8" the
    // language is Turkish, and the last argument makes setenv replace any existing value.
    setenv("LANG", "tr_TR.UTF-8", 1);
    addManager(engine, bothTables(), "A");
    EXPECT_EQ(LocalizationManager::instance.GetText("hello"), "Merhaba");
    setenv("LANG", "de_DE.UTF-8", 1);
    // The second manager reads the locale afresh when it is created and becomes the instance, so
    // the change from Turkish to German takes effect.
    addManager(engine, bothTables(), "B");
    EXPECT_EQ(LocalizationManager::instance.GetText("hello"), "Hello");
}

TEST_F(Lookup, TablesWithTheSameIdAreSearchedInListOrder) {
    setLanguage("en");
    addManager(engine, {TextResource::fromText("a.xml", table("0", "A", {{"both", "from A"}, {"a_only", "A"}})),
                        TextResource::fromText("t.xml", table("1", "T", {{"t_only", "T"}, {"both", "from T"}})),
                        TextResource::fromText("b.xml", table("0", "B", {{"both", "from B"}, {"b_only", "B"}}))});
    // Only the tables with ID 0 take part, in list order. "both" is found in a.xml and the search
    // ends there; "b_only" is not in a.xml, t.xml is passed over because its ID is 1, and b.xml
    // has it.
    EXPECT_EQ(LocalizationManager::instance.GetText("both"), "from A");
    EXPECT_EQ(LocalizationManager::instance.GetText("b_only"), "B") << "a key missing from the first is found in the second";
    EXPECT_EQ(LocalizationManager::instance.GetText("t_only"), "Undefined");
}

TEST_F(Lookup, DuplicateKeysCaseAndExactMatching) {
    setLanguage("en");
    addManager(engine, {TextResource::fromText(
                           "en.xml", table("0", "English",
                                           {{"dup", "first"}, {"dup", "second"}, {"Key", "upper"}, {"key", "lower"},
                                            {"KEY", "all upper"}, {"spaced", "no blank"}, {" spaced", "blank"},
                                            {"İ", "dotted capital I"}, {"i", "small i"}, {"", "empty key"}}))});
    auto get = [](std::string_view k) { return LocalizationManager::instance.GetText(k); };
    // Of two entries with the same key the earlier one wins, the same rule as for tables that
    // share an ID.
    EXPECT_EQ(get("dup"), "first");
    EXPECT_EQ(get("Key"), "upper");
    EXPECT_EQ(get("key"), "lower");
    EXPECT_EQ(get("KEY"), "all upper");
    EXPECT_EQ(get("kEY"), "Undefined");
    EXPECT_EQ(get("spaced"), "no blank");
    EXPECT_EQ(get(" spaced"), "blank");
    // Blanks are part of the key. The table has "spaced" and " spaced", but none with a blank at
    // the end, and nothing is trimmed to make one fit.
    EXPECT_EQ(get("spaced "), "Undefined");
    EXPECT_EQ(get("İ"), "dotted capital I");
    EXPECT_EQ(get("I"), "Undefined") << "no Turkish (or any) case folding";
    // An empty key is an ordinary key: it is found because the table has an entry for it.
    EXPECT_EQ(get(""), "empty key");
}

TEST_F(Lookup, NestedMarkupReturnsAllItsText) {
    setLanguage("tr");
    addManager(engine, {TextResource::fromText(
                           "tr.xml", "<Language ID=\"1\" LANG=\"Türkçe\"><Satir key=\"n\">Dünya'yı <b>koru, <i>pilot</i></b>!"
                                     "</Satir></Language>")});
    // The text is gathered in document order through all the nested elements, with the tags
    // dropped: "Dünya'yı " + "koru, " + "pilot" + "!". The entry's element is called Satir here
    // and Text in other tables, and both are read.
    EXPECT_EQ(LocalizationManager::instance.GetText("n"), "Dünya'yı koru, pilot!");
}

TEST_F(Lookup, MissingKeyAndMissingLanguageReadUndefined) {
    setLanguage("tr");
    log::Capture capture;
    addManager(engine, {TextResource::fromText("en.xml", kEnglish)});
    // "hello" is in the table, but that table has ID 0 and the language asks for ID 1, so no table
    // is searched at all.
    EXPECT_EQ(LocalizationManager::instance.GetText("hello"), "Undefined");
    EXPECT_EQ(LocalizationManager::instance.GetText("nothing"), "Undefined");
    for (auto& line : capture.lines()) EXPECT_EQ(line.level, LogLevel::Info) << "a missing key is not logged: " << line.text;
}

TEST_F(Lookup, EmptyListMeansEveryLookupIsUndefined) {
    addManager(engine, {});
    // A manager without tables still becomes the instance, so this is not the same state as having
    // no manager.
    EXPECT_TRUE(LocalizationManager::instance);
    EXPECT_EQ(LocalizationManager::instance.GetText("hello"), "Undefined");
}

TEST_F(Lookup, ABadTableStopsParsingThereEarlierTablesStayUsable) {
    setLanguage("en");
    log::Capture capture;
    auto& m = addManager(engine, {TextResource::fromText("first.xml", table("0", "English", {{"a", "A"}})),
                                  TextResource::fromText("broken.xml", "<Language ID=\"0\" LANG=\"x\"><Text key=\"b\">B"),
                                  TextResource::fromText("third.xml", table("0", "English", {{"c", "C"}}))});
    // Only first.xml is kept. broken.xml ends before its elements are closed, so its entry "b" is
    // dropped along with it, and third.xml is never reached.
    ASSERT_EQ(m.languages().size(), 1u);
    EXPECT_EQ(LocalizationManager::instance.GetText("a"), "A");
    EXPECT_EQ(LocalizationManager::instance.GetText("b"), "Undefined");
    EXPECT_EQ(LocalizationManager::instance.GetText("c"), "Undefined") << "tables after the bad one are not loaded";
    // The position in the message counts from one: broken.xml is second of three, which leaves 3 -
    // 2 = 1 table after it.
    EXPECT_TRUE(capture.contains(LogLevel::Error, "string table 2 of 3 (\"broken.xml\") is not loaded"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "offset"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "the 1 table after it is not loaded either"));
}

TEST_F(Lookup, EachKindOfBadTableStopsTheParsing) {
    setLanguage("en");
    // Where a table has entries, one of them is a well-formed "b". In the last case it comes
    // before the faulty entry, so a parser that kept entries as it went would be caught by the
    // lookup of "b".
    const std::pair<const char*, std::string> bad[] = {
        {"no root", "<?xml version=\"1.0\"?>"},
        {"no ID", "<Language LANG=\"en\"><Text key=\"b\">B</Text></Language>"},
        {"no LANG", "<Language ID=\"0\"><Text key=\"b\">B</Text></Language>"},
        {"ID not an integer", "<Language ID=\"English\" LANG=\"en\"><Text key=\"b\">B</Text></Language>"},
        {"entry without key", "<Language ID=\"0\" LANG=\"en\"><Text key=\"b\">B</Text><Text>x</Text></Language>"},
    };
    for (auto& [what, xml] : bad) {
        // Without the reset, "a" could be answered by the tables of the previous case and hide a
        // failure in this one.
        LocalizationManager::instance.reset();
        log::Capture capture;
        auto& m = addManager(engine, {TextResource::fromText("good.xml", table("0", "English", {{"a", "A"}})),
                                      TextResource::fromText("bad.xml", xml)},
                             what);
        EXPECT_EQ(m.languages().size(), 1u) << what;
        EXPECT_EQ(LocalizationManager::instance.GetText("a"), "A") << what;
        EXPECT_EQ(LocalizationManager::instance.GetText("b"), "Undefined") << what << ": nothing half-loaded";
        EXPECT_TRUE(capture.contains(LogLevel::Error, "\"bad.xml\"")) << what;
    }
}

TEST_F(Lookup, UnreadableFilesStopTheParsingToo) {
    setLanguage("en");
    test::TempDir dir;
    auto good = dir.write("good.xml", table("0", "English", {{"a", "A"}}));
    log::Capture capture;
    // The same good file is listed on both sides of the missing one. One loaded table, not two,
    // shows that reading ended at the gap.
    auto& m = addManager(engine, {TextResource::fromFile(good), TextResource::fromFile(dir.path() / "missing.xml"),
                                  TextResource::fromFile(good)});
    EXPECT_EQ(m.languages().size(), 1u);
    EXPECT_EQ(LocalizationManager::instance.GetText("a"), "A");
    EXPECT_TRUE(capture.contains(LogLevel::Error, "missing.xml"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "cannot open"));

    LocalizationManager::instance.reset();
    log::Capture folder;
    // A folder can be wrapped by fromFile() without complaint; the error comes only when the
    // manager tries to read it.
    addManager(engine, {TextResource::fromFile(dir.path())}, "FolderManager");
    EXPECT_TRUE(folder.contains(LogLevel::Error, "is a folder"));
}

TEST_F(Lookup, NoManagerYetMeansUndefinedAndOneError) {
    log::Capture capture;
    EXPECT_FALSE(LocalizationManager::instance);
    // A lookup with no manager returns the usual text and does not fail, so callers need no check
    // of their own. Two calls are made to show that the second one adds no error.
    EXPECT_EQ(LocalizationManager::instance.GetText("hello"), "Undefined");
    EXPECT_EQ(LocalizationManager::instance.GetText("hello"), "Undefined");
    int errors = 0;
    // The comparison adds 1 for an error line and 0 for any other.
    for (auto& l : capture.lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 1) << "reported once, not on every frame";
    EXPECT_TRUE(capture.contains(LogLevel::Error, "no LocalizationManager"));
}

TEST_F(Lookup, TheManagerIsRegisteredWithTheSpecsFieldsInOrder) {
    const TypeInfo* t = registry().find("LocalizationManager");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> names;
    for (auto& f : t->fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"currentLanguageID", "languageFiles", "languages"}));
    // Only languageFiles is marked as configured. The manager works out the language ID and the
    // parsed tables itself during creation.
    EXPECT_FALSE(t->field("currentLanguageID")->configured);
    EXPECT_TRUE(t->field("languageFiles")->configured);
    EXPECT_FALSE(t->field("languages")->configured);
    // The instance belongs to the class and not to one object, so it is listed among the class
    // values, apart from the fields.
    ASSERT_EQ(t->classValues.size(), 1u);
    EXPECT_EQ(t->classValues[0].name, "instance");
    for (const char* label : {"LocalizationUIText", "LocalizationUITextPro"}) {
        const TypeInfo* l = registry().find(label);
        ASSERT_NE(l, nullptr) << label;
        ASSERT_EQ(l->fields.size(), 1u);
        EXPECT_EQ(l->fields[0].name, "key");
        EXPECT_TRUE(l->fields[0].configured);
    }
}

TEST_F(Lookup, DumpShowsTheLanguageAndATableSummary) {
    setLanguage("tr");
    auto& m = addManager(engine, bothTables());
    const TypeInfo& t = m.type();
    EXPECT_EQ(t.field("currentLanguageID")->get(m), 1);
    // The list is dumped as the names of its resources, not their contents.
    EXPECT_EQ(t.field("languageFiles")->get(m), Json::array({"en.xml", "tr.xml"}));
    Json languages = t.field("languages")->get(m);
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[1]["languageString"], "Türkçe");
    EXPECT_EQ(languages[1]["languageID"], 1);
    // Tables are summarised by their number of entries: the Turkish one has "hello" and "only_tr",
    // so 2.
    EXPECT_EQ(languages[1]["entries"], 2);
    Json inst = t.classValues[0].get();
    EXPECT_EQ(inst["manager"], "LocalizationManager");
    EXPECT_EQ(inst["currentLanguageID"], 1);
    std::string err;
    // The class value can be cleared but not assigned: a string is refused, while null is accepted
    // and leaves no instance.
    EXPECT_FALSE(t.classValues[0].set(Json("x"), err));
    EXPECT_TRUE(t.classValues[0].set(Json(nullptr), err)) << err;
    EXPECT_FALSE(LocalizationManager::instance);
}

TEST_F(Lookup, SceneDataSetsLanguageFilesAsContentPaths) {
    test::TempDir dir;
    dir.write("strings/en.xml", kEnglish);
    test::ContentDirScope content(dir.path());
    const TypeInfo* t = registry().find("LocalizationManager");
    // The object stays detached while its field is set, so the creation steps do not run until
    // adopt() is called, when the list is complete.
    auto go = engine.world().makeDetached("Loc");
    Component* c = go->addComponent(*t);
    LoadContext ctx;  // no resolver: the content folder's own rules apply
    std::string err;
    // Each rejected value is tried alone: a path that climbs out of the folder, an absolute path,
    // a number, an empty string and a bare string in place of a list. Only then is a valid list
    // set.
    EXPECT_FALSE(t->field("languageFiles")->set(*c, Json::array({"../secret.xml"}), ctx, err));
    EXPECT_NE(err.find("leaves the content folder"), std::string::npos) << err;
    EXPECT_FALSE(t->field("languageFiles")->set(*c, Json::array({"/etc/passwd"}), ctx, err));
    EXPECT_NE(err.find("must be relative"), std::string::npos) << err;
    EXPECT_FALSE(t->field("languageFiles")->set(*c, Json::array({42}), ctx, err));
    EXPECT_FALSE(t->field("languageFiles")->set(*c, Json::array({""}), ctx, err));
    EXPECT_FALSE(t->field("languageFiles")->set(*c, Json("strings/en.xml"), ctx, err)) << "a list is expected";
    // A path to a file that does not exist is accepted here, since only its form is checked. The
    // missing file shows up as a logged error when the manager reads its tables.
    ASSERT_TRUE(t->field("languageFiles")->set(*c, Json::array({"strings/en.xml", "strings/none.xml"}), ctx, err))
        << err;
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::move(go));
    setLanguage("en");
    log::Capture capture;
    // The world takes ownership of the object and runs the manager's creation steps, so language
    // and capture are set up just before. The pointer c remains usable afterwards because the
    // object was moved, not copied.
    engine.world().adopt(std::move(roots));
    EXPECT_EQ(LocalizationManager::instance.GetText("hello"), "Hello");
    EXPECT_TRUE(capture.contains(LogLevel::Error, "string table 2 of 2 (\"strings/none.xml\") is not loaded"));
    // The field gives back the relative paths from the scene data, without the temporary folder in
    // front, and keeps the entry that failed to load.
    EXPECT_EQ(t->field("languageFiles")->get(*c), Json::array({"strings/en.xml", "strings/none.xml"}))
        << "dumped as written";
}

}  // namespace
}  // namespace kz
