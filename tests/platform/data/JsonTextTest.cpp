// The data files' JSON reader: strict JSON plus comments, with the line of every value.
#include "platform/data/JsonText.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace kz;

TEST(JsonText, ReadsValuesCommentsAndLines) {
    const char* text =
        "// a scene\n"
        "{\n"
        "  \"scene\": \"Splash\", /* inline */\n"
        "  \"objects\": [\n"
        "    {\"name\": \"A\", \"position\": [1, -2.5, 3e2]},\n"
        "    {\"name\": \"\\u00c7ıkış \\ud83d\\ude80\", \"big\": 12345678901}\n"
        "  ]\n"
        "}\n";
    JsonDocument doc;
    std::string error;
    ASSERT_TRUE(parseJsonText(text, doc, error)) << error;
    EXPECT_EQ(doc.value["scene"], "Splash");
    EXPECT_EQ(doc.value["objects"][0]["position"][1].get<double>(), -2.5);
    EXPECT_EQ(doc.value["objects"][0]["position"][2].get<double>(), 300.0);
    EXPECT_EQ(doc.value["objects"][1]["name"], "Çıkış \xF0\x9F\x9A\x80");
    // The number does not fit in 32 bits, so the value has to be kept as a 64-bit integer.
    EXPECT_EQ(doc.value["objects"][1]["big"].get<long long>(), 12345678901LL);
    EXPECT_EQ(doc.lineOf("/scene"), 3);
    EXPECT_EQ(doc.lineOf("/objects/0/position"), 5);
    EXPECT_EQ(doc.lineOf("/objects/1/name"), 6);
    EXPECT_EQ(doc.lineOf("/objects/1/nothing/deeper"), 6) << "falls back to the nearest parent";
    // Key order is kept, so fields load in file order.
    auto it = doc.value["objects"][0].begin();
    EXPECT_EQ(it.key(), "name");
}

struct BadJson {
    const char* text;
    const char* where;  // "L:C:" or "L:"
    const char* what;
};

class JsonTextErrors : public ::testing::TestWithParam<BadJson> {};

TEST_P(JsonTextErrors, NameTheLineAndTheFault) {
    JsonDocument doc;
    std::string error;
    EXPECT_FALSE(parseJsonText(GetParam().text, doc, error));
    EXPECT_EQ(error.rfind(GetParam().where, 0), 0u) << "starts with the line: " << error;
    EXPECT_NE(error.find(GetParam().what), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTextErrors,
    ::testing::Values(BadJson{"{\n  \"a\": 1,\n}", "3:1:", "trailing comma"},
                      BadJson{"{\"a\": 1, \"a\": 2}", "1:", "appears twice"},
                      BadJson{"{\"a\": 1, \"b\": {\"a\": 2}, \"\\u0061\": 3}", "1:", "key \"a\" appears twice"},
                      BadJson{"{\n\"a\": \"open\n}", "2:", "line break inside a string"},
                      BadJson{"[1, 2", "1:", "expected ',' or ']'"},
                      BadJson{"{\"a\": tru}", "1:", "unexpected character"},
                      BadJson{"{\"a\": 01}", "1:", "expected ',' or '}'"},
                      BadJson{"{\"a\": 1.}", "1:", "digits expected"},
                      BadJson{"{\"a\": 1e999}", "1:", "out of range"},
                      BadJson{"\"\\x\"", "1:", "unknown escape"},
                      BadJson{"\"\\ud800\"", "1:", "unpaired surrogate"},
                      BadJson{"{} {}", "1:", "after the end"},
                      BadJson{"/* never closed", "1:", "comment not closed"},
                      BadJson{"", "1:", "unexpected end"}),
    [](const auto& info) { return kz::test::caseName(info.param.what, info.index); });

// The brackets are also never closed, so the message matters: the reader must stop at its depth
// limit and not go on to the end of the text.
TEST(JsonText, RefusesNestingDeepEnoughToExhaustTheStack) {
    std::string deep(100000, '[');
    JsonDocument doc;
    std::string error;
    EXPECT_FALSE(parseJsonText(deep, doc, error));
    EXPECT_NE(error.find("nesting too deep"), std::string::npos) << error;
}

// One object with many keys (a generated table, say): every key in file order with its line,
// and a duplicate far down still found. (bench_json shows the reading time grows linearly.)
TEST(JsonText, ObjectsWithManyKeysKeepOrderLinesAndFindDuplicates) {
    constexpr int kKeys = 50000;
    std::string text = "{\n";
    for (int i = 0; i < kKeys; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",\n";
    text += "\"last\": {\"k0\": true}\n}";
    JsonDocument doc;
    std::string error;
    ASSERT_TRUE(parseJsonText(text, doc, error)) << error;
    ASSERT_EQ(doc.value.size(), static_cast<size_t>(kKeys) + 1);
    int i = 0;
    // The loop stops before "last", whose value is an object and not an int.
    for (auto it = doc.value.begin(); i < kKeys; ++it, ++i) {
        ASSERT_EQ(it.key(), "k" + std::to_string(i));
        ASSERT_EQ(it->get<int>(), i);
    }
    EXPECT_EQ(doc.value["k31415"], 31415);
    EXPECT_TRUE(doc.value.contains("last"));
    EXPECT_EQ(doc.value["last"]["k0"], true) << "a nested object has keys of its own";
    EXPECT_EQ(doc.lineOf("/k31415"), 31415 + 2);

    const std::string dup = text.substr(0, text.rfind("\"last\"")) + "\"k49998\": 0\n}";
    EXPECT_FALSE(parseJsonText(dup, doc, error));
    EXPECT_EQ(error.rfind(std::to_string(kKeys + 2) + ":", 0), 0u) << error;
    EXPECT_NE(error.find("key \"k49998\" appears twice"), std::string::npos) << error;
}
