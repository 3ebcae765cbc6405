// The string table format of what an entry's value is, and which tables are refused.
#include "localization/StringTableParser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using namespace std::string_literals;

// EXPECT lets a failed parse still return its record, since ASSERT cannot be used in a function
// that returns a value. Callers therefore assert the entry count before indexing, or use at().
Language parseOk(const std::string& xml) {
    Language lang;
    std::string error;
    EXPECT_TRUE(parseStringTable(xml, "test.xml", lang, error)) << error;
    return lang;
}

// The marker string is set beforehand to show that a refused table does not overwrite
// languageString; the other members are not compared.
std::string parseError(const std::string& xml) {
    Language lang;
    lang.languageString = "untouched";
    std::string error;
    EXPECT_FALSE(parseStringTable(xml, "bad.xml", lang, error)) << xml;
    EXPECT_EQ(lang.languageString, "untouched") << "a refused table leaves the record as it was";
    return error;
}

// The key "b" appears twice on purpose: both entries are kept, in file order, rather than merged
// or sorted by key.
TEST(StringTable, ReadsAttributesAndEntriesInDocumentOrder) {
    Language lang = parseOk(test::table("1", "Türkçe", {{"b", "ikinci"}, {"a", "birinci"}, {"b", "üçüncü"}}));
    EXPECT_EQ(lang.languageID, 1);
    EXPECT_EQ(lang.languageString, "Türkçe");
    ASSERT_EQ(lang.textKeyValueList.size(), 3u);
    EXPECT_EQ(lang.textKeyValueList[0].key, "b");
    EXPECT_EQ(lang.textKeyValueList[0].value, "ikinci");
    EXPECT_EQ(lang.textKeyValueList[1].key, "a");
    EXPECT_EQ(lang.textKeyValueList[2].value, "üçüncü");
}

// Text is joined from any depth with its whitespace intact, while tags and comments drop out, so
// "a", a comment and "b" give "ab". Entities are decoded once, CDATA is taken literally, and CR LF
// becomes a single newline as XML requires.
TEST(StringTable, EntryValueIsAllTextInsideTheElement) {
    struct Case {
        const char* element;
        const char* value;
    };
    const Case cases[] = {
        {R"(<Text key="k">Hello <b>big <i>wide</i></b> world</Text>)", "Hello big wide world"},
        {R"(<Text key="k">  spaced  out  </Text>)", "  spaced  out  "},
        {R"(<Text key="k"> </Text>)", " "},
        {R"(<Text key="k"><b>a</b> <i>b</i></Text>)", "a b"},
        {R"(<Text key="k">&amp; &lt;tag&gt; &quot;q&quot; &#304;stanbul &#x15F;</Text>)", "& <tag> \"q\" İstanbul ş"},
        {R"(<Text key="k"><![CDATA[<b>kept</b> & raw]]></Text>)", "<b>kept</b> & raw"},
        {R"(<Text key="k">a<!-- a comment -->b</Text>)", "ab"},
        {R"(<Text key="k"/>)", ""},
        {"<Text key=\"k\">line1\r\nline2</Text>", "line1\nline2"},
        {R"(<Entry key="k">any element name</Entry>)", "any element name"},
        {R"(<Text key="k">&lt;b&gt;Kalın&lt;/b&gt;</Text>)", "<b>Kalın</b>"},
    };
    for (const Case& c : cases) {
        std::string xml = std::string("<Language ID=\"0\" LANG=\"English\">") + c.element + "</Language>";
        Language lang;
        std::string error;
        bool ok = parseStringTable(xml, "t.xml", lang, error);
        // Stops at the first refused case, because the checks below index the first entry.
        ASSERT_TRUE(ok) << c.element << ": " << error;
        ASSERT_EQ(lang.textKeyValueList.size(), 1u) << c.element;
        EXPECT_EQ(lang.textKeyValueList[0].value, c.value) << c.element;
    }
}

TEST(StringTable, RichTextTagsMustBeEscaped) {
    // "<color=#ff0000>" is not XML: a table writes rich-text markup as &lt;color=#ff0000&gt;.
    Language lang;
    std::string error;
    EXPECT_FALSE(parseStringTable(R"(<Language ID="0" LANG="en"><Text key="k"><color=#ff0000>red</color></Text></Language>)",
                                  "t.xml", lang, error));
    Language ok = parseOk(R"(<Language ID="0" LANG="en"><Text key="k">&lt;color=#ff0000&gt;red&lt;/color&gt;</Text></Language>)");
    EXPECT_EQ(ok.textKeyValueList.at(0).value, "<color=#ff0000>red</color>");
}

// An attribute that is present but empty is accepted, for LANG and for key alike; only a missing
// one is refused, as the RefusedTablesSayWhy cases show.
TEST(StringTable, EmptyKeyAndBlankAttributesAreKept) {
    Language lang = parseOk(R"(<Language ID="0" LANG=""><Text key="">empty key</Text></Language>)");
    EXPECT_EQ(lang.languageString, "");
    ASSERT_EQ(lang.textKeyValueList.size(), 1u);
    EXPECT_EQ(lang.textKeyValueList[0].key, "");
}

// Loose text, comments and processing instructions beside the entry neither count as entries nor
// leak into its value, which stays "A".
TEST(StringTable, OnlyElementsAreEntries) {
    Language lang = parseOk(
        "<?xml version=\"1.0\"?>\n<!-- header -->\n<Language ID=\"0\" LANG=\"en\">\n  text between\n"
        "  <!-- note --><?pi x?><Text key=\"a\">A</Text>\n</Language>\n<!-- trailer -->\n");
    ASSERT_EQ(lang.textKeyValueList.size(), 1u);
    EXPECT_EQ(lang.textKeyValueList[0].value, "A");
}

TEST(StringTable, IdForms) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // Accepted are decimal digits with at most one sign and optional blanks around them. The range
    // ends are tested from both sides: 2147483647 passes and 2147483648 does not. The lowest value
    // is written as a subtraction because 2147483648 does not fit in an int.
    const Case cases[] = {
        {"0", true, 0},           {"1", true, 1},
        {" 1 ", true, 1},         {"+7", true, 7},
        {"-3", true, -3},         {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},           {"  ", false, 0},
        {"abc", false, 0},        {"1.5", false, 0},
        {"1e3", false, 0},        {"0x1", false, 0},
        {"+-1", false, 0},        {"--1", false, 0},
        {"-", false, 0},          {"1 2", false, 0},
    };
    for (const Case& c : cases) {
        // A start value that no case expects, so a parser that reports success without storing a
        // number is caught.
        std::int32_t v = 12345;
        EXPECT_EQ(parseLanguageID(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(StringTable, RefusedTablesSayWhy) {
    struct Case {
        std::string xml;
        std::string fragment;
    };
    // The UTF-8 cases cover a lead byte without its continuation, an overlong form, an encoded
    // surrogate and a sequence cut short. The NUL case needs the s suffix: built from a plain
    // literal, the string would end at the NUL and fail as malformed XML instead. Entries are
    // counted from 1, so the keyless second one is "entry 2".
    const Case cases[] = {
        {"", "not well-formed XML"},
        {"just text", "not well-formed XML"},
        {"<Language ID=\"0\" LANG=\"en\"><Text key=\"a\">A</Language>", "not well-formed XML"},
        {"<Language ID=\"0\" LANG=\"en\"><Text key=\"a\">A</Text>", "not well-formed XML"},
        {"<Strings ID=\"0\" LANG=\"en\"/>", "root element is <Strings>, not <Language>"},
        {"<Language LANG=\"en\"/>", "no \"ID\" attribute"},
        {"<Language ID=\"0\"/>", "no \"LANG\" attribute"},
        {"<Language ID=\"zero\" LANG=\"en\"/>", "\"ID\" is \"zero\", not a 32-bit integer"},
        {"<Language ID=\"4294967296\" LANG=\"en\"/>", "not a 32-bit integer"},
        {"<Language ID=\"0\" LANG=\"en\"><Text key=\"a\">A</Text><Text>no key</Text></Language>",
         "entry 2 <Text> at offset"},
        {"<Language ID=\"0\" LANG=\"en\"><Text Key=\"a\">wrong case</Text></Language>", "has no \"key\" attribute"},
        {"<Language ID=\"0\" LANG=\"en\"/><Language ID=\"1\" LANG=\"tr\"/>", "second root element"},
        {"<Language ID=\"0\" LANG=\"en\"><Text key=\"a\">bad \xC3\x28 byte</Text></Language>", "not valid UTF-8"},
        {"<Language ID=\"0\" LANG=\"en\"><Text key=\"a\">overlong \xC0\xAF</Text></Language>", "not valid UTF-8"},
        {"<Language ID=\"0\" LANG=\"en\"><Text key=\"a\">surrogate \xED\xA0\x80</Text></Language>",
         "not valid UTF-8"},
        {"<Language ID=\"0\" LANG=\"en\"><Text key=\"a\">cut \xE2\x82</Text></Language>", "not valid UTF-8"},
        {"<Language ID=\"0\" LANG=\"en\"><Text key=\"a\">nul\0here</Text></Language>"s, "NUL byte"},
    };
    for (const Case& c : cases) {
        std::string error = parseError(c.xml);
        // Each refusal must name the table it came from, whatever the reason.
        EXPECT_NE(error.find("bad.xml"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << "for " << c.xml << "\n got: " << error;
    }
}

TEST(StringTable, ParseErrorsGiveOffsetLineAndColumn) {
    std::string xml = "<Language ID=\"0\" LANG=\"en\">\n  <Text key=\"a\">A</Text>\n  <Text key=\"b\">B</Txet>\n</Language>";
    std::string error = parseError(xml);
    EXPECT_NE(error.find("offset "), std::string::npos) << error;
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

TEST(StringTable, TooLargeTableIsRefusedBeforeParsing) {
    std::string xml = "<Language ID=\"0\" LANG=\"en\"><Text key=\"a\">";
    // The filler alone is as long as the limit, so the surrounding tags push the table over it.
    // The XML is otherwise well formed, which leaves size as the only reason to refuse it.
    xml.append(kMaxStringTableBytes, 'x');
    xml += "</Text></Language>";
    std::string error = parseError(xml);
    EXPECT_NE(error.find("limit"), std::string::npos) << error;
}

TEST(StringTable, DeepNestingDoesNotOverflowTheStack) {
    // Deep enough that a parser or text collector using one call per level would be likely to run
    // out of stack. The single word in the innermost element shows that the value is still
    // gathered from the bottom.
    const int depth = 200000;
    std::string xml = "<Language ID=\"0\" LANG=\"en\"><Text key=\"deep\">";
    for (int i = 0; i < depth; ++i) xml += "<b>";
    xml += "core";
    for (int i = 0; i < depth; ++i) xml += "</b>";
    xml += "</Text></Language>";
    Language lang = parseOk(xml);
    ASSERT_EQ(lang.textKeyValueList.size(), 1u);
    EXPECT_EQ(lang.textKeyValueList[0].value, "core");
}

TEST(StringTable, OtherEncodingsAreReadAsUtf8) {
    // UTF-16 LE with a byte-order mark: "<Language ID="1" LANG="tr"><T key="k">ı</T></Language>".
    std::string ascii = "<Language ID=\"1\" LANG=\"tr\"><T key=\"k\">#</T></Language>";
    // The mark FF FE announces little-endian order, so each ASCII character is written as its own
    // byte followed by a zero. The # is a placeholder for the one character that needs both bytes:
    // U+0131 becomes 31 01.
    std::string utf16 = "\xFF\xFE";
    for (char c : ascii) {
        if (c == '#') {
            utf16 += "\x31\x01";  // U+0131 ı
        } else {
            utf16 += c;
            utf16 += '\0';
        }
    }
    Language lang = parseOk(utf16);
    ASSERT_EQ(lang.textKeyValueList.size(), 1u);
    EXPECT_EQ(lang.textKeyValueList[0].value, "ı");
    // A declared Latin-1 table.
    Language latin = parseOk("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Language ID=\"1\" LANG=\"tr\">"
                             "<T key=\"k\">\xE7\xF6\xFC</T></Language>");
    // E7 F6 FC is not valid UTF-8, so these letters come out right only if the declared encoding
    // is honoured and the text converted.
    EXPECT_EQ(latin.textKeyValueList.at(0).value, "çöü");
}

}  // namespace
}  // namespace kz
