// The pack file: what the writer makes reads back, and a pack with any bad index entry is
// refused whole (outside the file, inside the index, names that climb out or are absolute).
#include "platform/assetpacks/PackArchive.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace kz;
using kz::test::TempDir;

namespace {

// Tests the pack format from both sides. A pack from writePack() is read back with
// readPackIndex(), and each entry's offset and size are checked against the raw file bytes.
// Malformed packs cannot come from the writer, which refuses them, so rawPack() assembles them
// byte by byte without checks and writeAll() stores them for the reader to reject. Entry names are
// also tested directly, without a file around them.
std::string readAll(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before a test
// opens the file for reading.
void writeAll(const std::filesystem::path& f, const std::string& bytes) {
    std::ofstream(f, std::ios::binary) << bytes;
}

// A pack written by hand: header, the given index entries, then data bytes.
struct RawEntry {
    // offset counts from the start of the file, not from the start of the data; both values are
    // written as given, however wrong.
    std::uint64_t offset, size;
    std::string name;
};
// Each index entry takes 18 bytes plus its name. indexSlack falsifies only the declared index
// length: with "a.wav" the real 23 bytes become 27 with slack 4, so four data bytes count as
// index, or 20 with slack -3, which cuts the entry short.
std::string rawPack(const std::vector<RawEntry>& entries, const std::string& data, int indexSlack = 0) {
    // Appends the low n bytes of v, least significant first: 39 in two bytes becomes 0x27, 0x00.
    auto le = [](std::string& s, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    std::string index;
    for (const RawEntry& e : entries) {
        le(index, e.offset, 8);
        le(index, e.size, 8);
        le(index, e.name.size(), 2);
        index += e.name;
    }
    std::string out = "KZPK";
    le(out, 1, 4);
    le(out, entries.size(), 4);
    // A negative slack is converted to unsigned and wraps, yet the sum is still right: 23 + (-3)
    // gives 20.
    le(out, index.size() + indexSlack, 4);
    return out + index + data;
}

TEST(PackArchive, WhatTheWriterMakesReadsBackByNameOffsetAndSize) {
    TempDir dir;
    const auto file = dir.path() / "p.kzpack";
    std::string error;
    ASSERT_TRUE(writePack(file, {{"sounds/a.wav", "AAAA"}, {"voices/en/b.wav", "bb"}, {"empty.txt", ""}}, error)) << error;
    PackIndex index;
    ASSERT_TRUE(readPackIndex(file, index, error)) << error;
    ASSERT_EQ(index.entries.size(), 3u);
    const std::string bytes = readAll(file);
    EXPECT_EQ(index.fileSize, bytes.size());
    for (auto [name, content] : {std::pair{"sounds/a.wav", "AAAA"}, {"voices/en/b.wav", "bb"}, {"empty.txt", ""}}) {
        const PackEntry* e = index.find(name);
        ASSERT_NE(e, nullptr) << name;
        // Works for the empty entry too, as long as its offset is no greater than the file size;
        // beyond that substr() throws.
        EXPECT_EQ(bytes.substr(e->offset, e->size), content) << name;
    }
    EXPECT_EQ(index.find("missing"), nullptr);
    // The writer refuses what the reader would refuse.
    EXPECT_FALSE(writePack(file, {{"../up.wav", "x"}}, error));
    EXPECT_FALSE(writePack(file, {{"a", "x"}, {"a", "y"}}, error));
}

// message is a fragment the error must contain, so a pack refused for a different reason fails its
// case.
struct BadPack {
    const char* name;
    std::string bytes;
    const char* message;
};

class BadPacks : public ::testing::TestWithParam<BadPack> {};

TEST_P(BadPacks, AreRefusedWholeWithTheReason) {
    const BadPack& c = GetParam();
    TempDir dir;
    writeAll(dir.path() / "bad.kzpack", c.bytes);
    PackIndex index;
    std::string error;
    EXPECT_FALSE(readPackIndex(dir.path() / "bad.kzpack", index, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(index.entries.empty()) << "a refused pack hands out no entries";
}

// Header 16 bytes; one entry "a.wav" takes 18 + 5 bytes of index: data starts at 39.
const std::string kData = "0123456789";
// With the ten data bytes the file is 49 long, so offset 39 plus size 11 ends at 50, one too far.
// SizeOverflows guards the arithmetic: 39 + (2^64 - 11) wraps to 28, which a plain sum check would
// accept. NameTwice has two entries of 23 bytes, so its data starts at 16 + 46 = 62.
// ControlCharacter passes an explicit length because a string built from the bare literal would
// stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Index, BadPacks,
    ::testing::Values(
        BadPack{"PointsPastTheEnd", rawPack({{39, 11, "a.wav"}}, kData), "points outside the file"},
        BadPack{"StartsPastTheEnd", rawPack({{500, 1, "a.wav"}}, kData), "points outside the file"},
        BadPack{"SizeOverflows", rawPack({{39, ~0ull - 10, "a.wav"}}, kData), "points outside the file"},
        BadPack{"StartsInsideTheIndex", rawPack({{16, 4, "a.wav"}}, kData), "inside the header or index"},
        BadPack{"ClimbsOut", rawPack({{39, 1, "../../etc/passwd"}}, kData), "climbs out"},
        BadPack{"ClimbsOutInTheMiddle", rawPack({{39, 1, "sounds/../../x"}}, kData), "climbs out"},
        BadPack{"Absolute", rawPack({{39, 1, "/etc/passwd"}}, kData), "absolute path"},
        BadPack{"Backslash", rawPack({{39, 1, "..\\x"}}, kData), "backslash"},
        BadPack{"Drive", rawPack({{39, 1, "C:x"}}, kData), "drive"},
        BadPack{"EmptyName", rawPack({{39, 1, ""}}, kData), "empty name"},
        BadPack{"EmptyPart", rawPack({{39, 1, "a//b"}}, kData), "empty part"},
        BadPack{"ControlCharacter", rawPack({{39, 1, std::string("a\0b", 3)}}, kData), "control character"},
        BadPack{"NameTwice", rawPack({{62, 1, "a.wav"}, {62, 1, "a.wav"}}, kData), "appears twice"},
        BadPack{"IndexLongerThanTheFile", rawPack({{39, 1, "a.wav"}}, "", 4000), "past the end of the file"},
        BadPack{"IndexWithTrailingBytes", rawPack({{43, 1, "a.wav"}}, kData, 4), "after the last entry"},
        BadPack{"EntryCutShort", rawPack({{39, 1, "a.wav"}}, kData, -3), "runs past the index"},
        BadPack{"WrongMagic", "ZZPK" + rawPack({}, "").substr(4), "wrong magic"},
        BadPack{"TooShort", "KZPK", "too short"},
        BadPack{"Empty", "", "too short"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackArchive, EntryNamesFollowTheAssetPathRules) {
    std::string why;
    // Dots are refused only as a whole part "." or "..", so "x..y/z" and ".hidden" pass. The
    // Turkish name holds UTF-8 bytes above 0x7f, which are negative where char is signed and must
    // not be taken for control characters.
    for (const char* ok : {"a", "sounds/music_menu_loop.wav", "voices/tr/ğüşiöç.wav", "x..y/z", ".hidden"})
        EXPECT_TRUE(isSafePackEntryName(ok, why)) << ok << ": " << why;
    for (const char* bad : {"..", "a/..", "./a", "a/", "/", "a\\b"}) EXPECT_FALSE(isSafePackEntryName(bad, why)) << bad;
}

}  // namespace
