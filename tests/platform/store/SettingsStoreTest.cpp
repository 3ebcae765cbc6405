// Tests of the settings store: defaults, persistence, crash safety, corrupt files.
#include "platform/store/SettingsStore.h"

#include "platform/core/Log.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <thread>

namespace kz {
namespace {

namespace fs = std::filesystem;
using namespace kz::test;

}  // namespace

// GoogleTest finds this by argument-dependent lookup, which does not search unnamed namespaces.
// That is why it stands between the two unnamed blocks; inside one, failed comparisons of entries
// would not print through it.
void PrintTo(const StoreEntry& e, std::ostream* os) {
    *os << "{\"" << e.key << "\", " << toString(e.type) << ", i=" << e.i << ", f=" << e.f << ", s=\"" << e.s << "\"}";
}

namespace {

// Plain == is wrong at two points: NaN differs from itself, and 0 equals -0. Here two NaNs match
// whatever their bits, and the sign must agree, so 0 and -0 differ.
bool sameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || (std::signbit(a) == std::signbit(b) && a == b); }

// ---------------------------------------------------------------------------------------------

TEST(SettingsStore, RoundTripAcrossReopenForAllTypes) {
    TempDir dir;
    const fs::path file = dir / "a" / "b" / "settings.db";  // parent folders are created

    // The ends of the int range, with 0 and -1, which a careless store could mistake for "not
    // set".
    const std::vector<std::pair<std::string, int>> ints = {
        {"HasPlayed", 1}, {"Quality", 0}, {"Sound", -1}, {"min", INT_MIN}, {"max", INT_MAX}};
    // Values that a detour through text or a range check could lose. NaN is the hardest: SQLite
    // stores a bound NaN as NULL, yet it must come back as NaN and not as the reader's default.
    const std::vector<std::pair<std::string, float>> floats = {
        {"MasterVolume", 0.37f},
        {"zero", 0.f},
        {"negzero", -0.f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"big", std::numeric_limits<float>::max()},
        {"inf", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()}};
    // The "nul" text is built with an explicit length of 3, as a plain literal would end at the
    // zero byte. The "quote" text would break SQL put together by pasting values into it.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"name", "Kozmik Gemi İsim ğüşöçı"},
        {"nul", std::string("a\0b", 3)},
        {"quote", "'); DROP TABLE settings; --"},
        {"long", std::string(200000, 'x')}};

    // The first pass saves with commit(), the second leaves saving to the destructor. Removing the
    // folder in between keeps the second from reading what the first wrote.
    for (bool explicitCommit : {true, false}) {
        SCOPED_TRACE(explicitCommit ? "commit()" : "destructor only");
        std::error_code ec;
        fs::remove_all(dir.path() / "a", ec);
        {
            log::Capture capture;
            SettingsStore store(file);
            EXPECT_TRUE(store.isPersistent());
            EXPECT_EQ(store.file(), file);
            for (auto& [k, v] : ints) store.setInt(k, v);
            for (auto& [k, v] : floats) store.setFloat(k, v);
            for (auto& [k, v] : strings) store.setString(k, v);
            if (explicitCommit) {
                store.commit();
                EXPECT_EQ(store.pendingCount(), 0u);
            }
            EXPECT_FALSE(capture.contains(LogLevel::Error, ""));
        }
        log::Capture capture;
        // The first store is closed by now, so these values can only come from the file.
        SettingsStore store(file);
        // The default 12345 is not among the stored values, so a lost key cannot pass for a stored
        // one. The same holds for 9 and "def" below.
        for (auto& [k, v] : ints) EXPECT_EQ(store.getInt(k, 12345), v) << k;
        for (auto& [k, v] : floats) EXPECT_TRUE(sameFloat(store.getFloat(k, 9.f), v)) << k;
        for (auto& [k, v] : strings) EXPECT_EQ(store.getString(k, "def"), v) << k;
        // The total shows that no additional rows were left in the file.
        EXPECT_EQ(store.entries().size(), ints.size() + floats.size() + strings.size());
        EXPECT_FALSE(capture.contains(LogLevel::Error, ""));
        EXPECT_FALSE(capture.contains(LogLevel::Warning, ""));
    }
}

TEST(SettingsStore, DefaultsForAbsentKeysAndTypeMismatch) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    {
        SettingsStore store(file);
        // Absent keys read as the reader's default.
        EXPECT_EQ(store.getInt("CurrentMission", 1), 1);
        EXPECT_EQ(store.getInt("HasPlayed"), 0);
        EXPECT_EQ(store.getFloat("MasterVolume", 1.0f), 1.0f);
        EXPECT_EQ(store.getFloat("MasterVolume"), 0.f);
        EXPECT_EQ(store.getString("absent", "d"), "d");
        EXPECT_EQ(store.getString("absent"), "");

        store.setInt("int", 7);
        store.setFloat("float", 2.5f);
        store.setString("string", "s");
        // Both types are written before a single commit, so the later one must win while the
        // values are still pending.
        store.setInt("retyped", 3);
        store.setFloat("retyped", 4.5f);  // a new type replaces the key
        store.commit();
    }
    {
        SettingsStore store(file);  // the same answers after reopen
        // Values are not converted between types: 2.5 stored under "float" and read as an int
        // gives the default -1, not 2.
        EXPECT_EQ(store.getInt("float", -1), -1);
        EXPECT_EQ(store.getInt("string", -1), -1);
        EXPECT_EQ(store.getFloat("int", -1.f), -1.f);
        EXPECT_EQ(store.getFloat("string", -1.f), -1.f);
        EXPECT_EQ(store.getString("int", "d"), "d");
        EXPECT_EQ(store.getString("float", "d"), "d");
        EXPECT_EQ(store.getInt("retyped", -1), -1);
        EXPECT_EQ(store.getFloat("retyped", -1.f), 4.5f);
        auto all = store.entries();
        ASSERT_EQ(all.size(), 4u);
        // Entries come sorted by key: float, int, retyped, string, so index 2 is the retyped one.
        // Its int field is 0 and its text empty: nothing is left of the earlier int 3.
        EXPECT_EQ(all[2], (StoreEntry{"retyped", StoreType::Float, 0, 4.5, ""}));
        store.setString("retyped", "now a string");
        // The new type counts at once, before it is saved. Closing the scope then saves it for the
        // reopen below.
        EXPECT_EQ(store.getFloat("retyped", -1.f), -1.f);
    }
    SettingsStore store(file);
    EXPECT_EQ(store.getFloat("retyped", -1.f), -1.f);
    EXPECT_EQ(store.getString("retyped"), "now a string");
    EXPECT_EQ(store.entries().size(), 4u);
}

TEST(SettingsStore, HasKeyIsExactAndCaseSensitive) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    {
        SettingsStore store(file);
        EXPECT_FALSE(store.hasKey("HasPlayed"));
        store.getInt("HasPlayed", 0);  // reading never creates a key
        EXPECT_FALSE(store.hasKey("HasPlayed"));
        // Stores the same 0 that the read above used as its default, so hasKey must tell a stored
        // 0 from an absent key.
        store.setInt("HasPlayed", 0);
        EXPECT_TRUE(store.hasKey("HasPlayed"));
        // The near misses differ in case, by a trailing space and by a missing last letter, which
        // rules out folding, trimming and prefix matches.
        EXPECT_FALSE(store.hasKey("hasplayed"));
        EXPECT_FALSE(store.hasKey("HasPlayed "));
        EXPECT_FALSE(store.hasKey("HasPlaye"));
        store.setInt("hasLearned", 1);
        store.setFloat("MasterVolume", 0.5f);
        store.setString("", "the empty key");
    }
    SettingsStore store(file);
    EXPECT_TRUE(store.hasKey("HasPlayed"));
    EXPECT_TRUE(store.hasKey("hasLearned"));
    EXPECT_FALSE(store.hasKey("HasLearned"));
    EXPECT_TRUE(store.hasKey("MasterVolume"));
    EXPECT_TRUE(store.hasKey(""));
    EXPECT_EQ(store.getString(""), "the empty key");
    EXPECT_EQ(store.getInt("hasLearned"), 1);
    EXPECT_EQ(store.getInt("HasLearned", 5), 5);
}

TEST(SettingsStore, TurkishKeys) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    // Dotted and dotless i, upper and lower case: all different keys (no case folding).
    const std::vector<std::pair<std::string, int>> keys = {
        {"İsim", 1}, {"isim", 2}, {"ısım", 3}, {"ISIM", 4}, {"Işık", 5},
        {"Gemi2", 6}, {"Mission1Gecildi", 7}, {"GÜÇ", 8}, {"güç", 9}, {"Çekirdek Şok Dalgası", 10}};
    {
        SettingsStore store(file);
        for (auto& [k, v] : keys) store.setInt(k, v);
        store.commit();
    }
    SettingsStore store(file);
    for (auto& [k, v] : keys) {
        EXPECT_TRUE(store.hasKey(k)) << k;
        EXPECT_EQ(store.getInt(k, -1), v) << k;
    }
    auto all = store.entries();
    ASSERT_EQ(all.size(), keys.size());
    // The strict comparison also rules out duplicate keys.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].key, all[i].key);  // sorted by bytes
    // "Gemi2" and "GÜÇ" share their first byte; then e (0x65) sorts below the first UTF-8 byte of
    // Ü (0xC3). Sorting by a language's rules could give another order.
    EXPECT_EQ(all.front().key, "Gemi2");
    EXPECT_EQ(all.back().key, "ısım");  // U+0131 sorts after every other first letter here
}

// The expected list grows beside the calls, one entry for each write, and the two lists are
// compared whole at the end. That checks number, order, type and value together, and that reads
// and commit() report nothing.
TEST(SettingsStore, ObserverSeesEveryWriteInCallOrder) {
    TempDir dir;
    SettingsStore store(dir / "settings.db");
    std::vector<StoreEntry> seen;
    store.setWriteObserver([&](const StoreEntry& e) { seen.push_back(e); });

    // The game's first-run block, then writes that repeat or retype a key.
    const char* firstRun[] = {"HasPlayed", "MevcutGemi", "ship1", "Gemi2", "Gemi3",
                              "Mission1Gecildi", "Mission2Gecildi", "Mission3Gecildi", "Mission4Gecildi"};
    const int firstRunValues[] = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    std::vector<StoreEntry> expected;
    for (int i = 0; i < 9; ++i) {
        store.setInt(firstRun[i], firstRunValues[i]);
        expected.push_back({firstRun[i], StoreType::Int, firstRunValues[i]});
    }
    store.getInt("HasPlayed");  // reads are not reported
    store.setFloat("MasterVolume", 0.25f);
    // 0.25 is exact in binary, so the comparison does not depend on rounding between float and
    // double.
    expected.push_back({"MasterVolume", StoreType::Float, 0, 0.25});
    store.setInt("HasPlayed", 1);  // same value again: still reported
    expected.push_back({"HasPlayed", StoreType::Int, 1});
    store.setString("Gemi2", "x");
    expected.push_back({"Gemi2", StoreType::String, 0, 0, "x"});
    store.commit();
    store.setInt("Mission1Passed", 1);
    expected.push_back({"Mission1Passed", StoreType::Int, 1});

    EXPECT_EQ(seen, expected);
}

// ---------------------------------------------------------------------------------------------
// Files that are not usable: moved aside with their bytes, the game starts with defaults.

// A store file with enough rows to span many pages, closed cleanly (WAL checkpointed away).
void makeBigStore(const fs::path& file) {
    SettingsStore store(file);
    // 400 values of 100 characters make 40,000 bytes of text, more than the corruption cases need:
    // one wants over 8192 bytes, another overwrites bytes up to 8491.
    for (int i = 0; i < 400; ++i) store.setString("key" + std::to_string(i), std::string(100, char('a' + i % 26)));
    store.setInt("Mission1Passed", 1);
}

// One way for a settings file to be unusable: make puts such a file at the path it is given, and
// name labels the case in failures.
struct CorruptCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

std::vector<CorruptCase> corruptCases() {
    return {
        {"garbage bytes",
         [](const fs::path& f) {
             // The fixed seed gives the same garbage on each run, so a failure can be repeated.
             std::mt19937 rng(7);
             std::string bytes(5000, '\0');
             for (auto& c : bytes) c = static_cast<char>(rng());
             writeBytes(f, bytes);
         }},
        {"text file", [](const fs::path& f) { writeBytes(f, "HasPlayed=1\nMasterVolume=0.5\n"); }},
        {"truncated database",
         [](const fs::path& f) {
             makeBigStore(f);
             auto size = fs::file_size(f);
             // Over 8192 bytes, half the file is still more than 4096: the header survives and
             // later pages are missing, unlike the next case.
             ASSERT_GT(size, 8192u);
             fs::resize_file(f, size / 2);
         }},
        {"database truncated inside the header",
         [](const fs::path& f) {
             makeBigStore(f);
             // SQLite's header takes 100 bytes. With 60 left, the signature at the start is still
             // right but the header is incomplete.
             fs::resize_file(f, 60);
         }},
        {"database with a damaged page",
         [](const fs::path& f) {
             makeBigStore(f);
             std::string bytes = readBytes(f);
             // With 4096-byte pages this overwrites the start of the third page. The header stays
             // good, so the damage shows when the page is read or checked, not from the signature.
             for (size_t i = 4096 * 2; i < 4096 * 2 + 300; ++i) bytes[i] = static_cast<char>(0xA5);
             writeBytes(f, bytes);
         }},
        {"foreign settings table",
         [](const fs::path& f) { sql(f, "CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings VALUES('a', x'00');"); }},
    };
}

TEST(SettingsStore, CorruptFileIsMovedAsideAndGameStartsWithDefaults) {
    for (auto& c : corruptCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.db";
        c.make(file);
        // Data still in a -wal file would be missing from the bytes read next, so the main file
        // must stand alone before it is compared.
        ASSERT_FALSE(fs::exists(suffixed(file, "-wal")));
        // Read before the store opens the path, since opening moves this file away and puts a
        // fresh one in its place.
        const std::string original = readBytes(file);
        const fs::path aside = suffixed(file, ".corrupt-1");
        {
            log::Capture capture;
            SettingsStore store(file);
            EXPECT_TRUE(capture.contains(LogLevel::Error, file.string()));
            EXPECT_TRUE(capture.contains(LogLevel::Error, aside.string()));
            EXPECT_TRUE(store.isPersistent());
            EXPECT_TRUE(store.entries().empty());
            // These keys are in some of the damaged files, with the value 1. Reading 0 shows that
            // nothing is salvaged from them.
            EXPECT_EQ(store.getInt("HasPlayed", 0), 0);
            EXPECT_EQ(store.getInt("Mission1Passed", 0), 0);
            EXPECT_EQ(store.getFloat("MasterVolume", 1.f), 1.f);
            store.setInt("HasPlayed", 1);
            store.commit();
        }
        ASSERT_TRUE(fs::is_regular_file(aside));
        // Compared inside EXPECT_TRUE so that a failure prints this message and not thousands of
        // binary bytes.
        EXPECT_TRUE(readBytes(aside) == original) << "the moved-aside file must keep the original bytes";

        log::Capture capture;
        SettingsStore store(file);  // the fresh file works
        EXPECT_FALSE(capture.contains(LogLevel::Error, ""));
        EXPECT_EQ(store.getInt("HasPlayed"), 1);
        // Reopening the fresh file must not count as another corruption.
        EXPECT_FALSE(fs::exists(suffixed(file, ".corrupt-2")));
    }
}

TEST(SettingsStore, SecondCorruptFileGetsTheNextFreeNumberWithItsCompanions) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    writeBytes(file, "first garbage, not a database at all......................................................");
    // SQLite keeps recent writes in the -wal file, so it belongs with the database. It has to move
    // under the same number, or the fresh database would find a foreign log beside it.
    writeBytes(suffixed(file, "-wal"), "first wal garbage");
    {
        SettingsStore store(file);
        store.setInt("HasPlayed", 1);
    }
    EXPECT_EQ(readBytes(suffixed(file, ".corrupt-1")).substr(0, 14), "first garbage,");
    EXPECT_EQ(readBytes(suffixed(file, ".corrupt-1-wal")), "first wal garbage");

    // The next corruption: ".corrupt-1" is taken, so ".corrupt-2" (and ".corrupt-2-wal").
    std::string second(3000, 'Z');
    // Overwrites the working store that the block above left, so HasPlayed is lost with it and
    // must read as absent below.
    writeBytes(file, second);
    writeBytes(suffixed(file, "-wal"), "second wal garbage");
    {
        log::Capture capture;
        SettingsStore store(file);
        EXPECT_TRUE(capture.contains(LogLevel::Error, suffixed(file, ".corrupt-2").string()));
        EXPECT_FALSE(store.hasKey("HasPlayed"));
    }
    EXPECT_EQ(readBytes(suffixed(file, ".corrupt-2")), second);
    EXPECT_EQ(readBytes(suffixed(file, ".corrupt-2-wal")), "second wal garbage");
    // The earlier set must be untouched: a later corruption does not overwrite what was kept
    // before.
    EXPECT_EQ(readBytes(suffixed(file, ".corrupt-1")).substr(0, 14), "first garbage,");
    EXPECT_EQ(readBytes(suffixed(file, ".corrupt-1-wal")), "first wal garbage");

    // A gap is filled: the first free number is used.
    for (auto* c : {"", "-wal", "-shm", "-journal"}) fs::remove(suffixed(file, std::string(".corrupt-1") + c));
    writeBytes(file, "third garbage..................................................................................");
    { SettingsStore store(file); }
    // Number 1 was freed while 2 is still taken. Counting on from the highest number would have
    // given 3.
    EXPECT_EQ(readBytes(suffixed(file, ".corrupt-1")).substr(0, 14), "third garbage.");
    EXPECT_FALSE(fs::exists(suffixed(file, ".corrupt-3")));
}

TEST(SettingsStore, UnreadablePathIsMovedAside) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    // The folder inside makes this one non-empty, so it cannot simply be removed like an empty
    // folder, and it lets the test see below that the contents moved along.
    fs::create_directories(file / "inside");  // a folder where the file should be
    {
        log::Capture capture;
        SettingsStore store(file);
        EXPECT_TRUE(capture.contains(LogLevel::Error, suffixed(file, ".corrupt-1").string()));
        EXPECT_TRUE(store.isPersistent());
        store.setInt("HasPlayed", 1);
    }
    EXPECT_TRUE(fs::is_directory(suffixed(file, ".corrupt-1") / "inside"));
    SettingsStore store(file);
    EXPECT_EQ(store.getInt("HasPlayed"), 1);
}

TEST(SettingsStore, MalformedRowsReadAsAbsent) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    // Written with plain SQL to get rows the store's typed setters would not produce. The value
    // column has no declared type, so SQLite keeps what it is given: '5' stays text and 5 stays an
    // integer.
    sql(file,
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
        "INSERT INTO settings VALUES('good', 'int', 5), ('vol', 'float', 0.5), ('whole', 'float', 2),"
        " ('s', 'string', 'text'), ('intAsText', 'int', '5'), ('unknownType', 'bool', 1),"
        " ('tooBigInt', 'int', 4294967296), ('tooBigFloat', 'float', 1e300), ('stringAsInt', 'string', 3);");
    log::Capture capture;
    SettingsStore store(file);
    // The five are text under "int", the unknown type "bool", 4294967296 (2 to the 32nd, too big
    // for an int), 1e300 (a float ends near 3.4e38) and a number under "string". Bad rows cost a
    // warning, and the file stays in use.
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "ignored 5 malformed entries"));
    EXPECT_FALSE(capture.contains(LogLevel::Error, ""));
    EXPECT_EQ(store.getInt("good"), 5);
    EXPECT_EQ(store.getFloat("vol"), 0.5f);
    // The row holds the integer 2 under "float". It is accepted, as a whole number is a valid
    // float value.
    EXPECT_EQ(store.getFloat("whole"), 2.f);
    EXPECT_EQ(store.getString("s"), "text");
    for (auto* k : {"intAsText", "unknownType", "tooBigInt", "tooBigFloat", "stringAsInt"}) EXPECT_FALSE(store.hasKey(k)) << k;
    store.setInt("tooBigInt", 1);  // writing replaces a malformed row
    store.commit();
    EXPECT_FALSE(capture.contains(LogLevel::Error, ""));
}

// ---------------------------------------------------------------------------------------------
// Commit failures keep the values and are retried.

TEST(SettingsStore, CommitFailureWhileFileIsLockedKeepsValuesAndRetries) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    log::Capture capture;
    SettingsStore store(file);
    store.setInt("HasPlayed", 1);
    store.commit();

    // Another process holds the write lock (e.g. a second copy of the game).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // leave the file unlocked here.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store.setInt("Mission1Passed", 1);
    store.setFloat("MasterVolume", 0.75f);
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 5; ++frame) store.commit();
    // Five failed commits share 500 ms, so one may wait about 100 ms on average at most.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "a frame must not stall";
    // Counts changed keys, not attempts: still 2 after five failures. The reads below must give
    // the new values although the file lacks them.
    EXPECT_EQ(store.pendingCount(), 2u);
    EXPECT_EQ(store.getInt("Mission1Passed"), 1);
    EXPECT_EQ(store.getFloat("MasterVolume"), 0.75f);
    int errors = 0;
    for (auto& l : capture.lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 1) << "one error for the run of failures, not one per frame";
    EXPECT_TRUE(capture.contains(LogLevel::Error, "could not save 2 changed settings"));

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    store.commit();
    EXPECT_EQ(store.pendingCount(), 0u);
    // The first success ends the run of failures and tells how many there were: the five from the
    // loop.
    EXPECT_TRUE(capture.contains(LogLevel::Info, "again after 5 failed attempts"));

    // The first store is still open, so this second connection sees just what was really
    // committed.
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.getInt("HasPlayed"), 1);
    EXPECT_EQ(reopened.getInt("Mission1Passed"), 1);
    EXPECT_EQ(reopened.getFloat("MasterVolume"), 0.75f);
}

TEST(SettingsStore, CommitFailureOnFullDiskKeepsValuesAndRetries) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    log::Capture capture;
    // 2 << 20 is 2,097,152 bytes, far over the 65,536 allowed below.
    const std::string big(2 << 20, 'q');
    {
        SettingsStore store(file);
        store.setInt("HasPlayed", 1);
        store.commit();
        {
            FileSizeLimit full(64 * 1024);
            store.setString("big", big);
            store.setInt("Mission2Passed", 1);
            store.commit();
            store.commit();
            // The small value stays pending with the big one, though it would fit by itself: a
            // commit saves all its changes or none.
            EXPECT_EQ(store.pendingCount(), 2u);
            EXPECT_TRUE(capture.contains(LogLevel::Error, "could not save 2 changed settings"));
            EXPECT_EQ(store.getString("big"), big);
            EXPECT_EQ(store.getInt("Mission2Passed"), 1);
        }
        // The limit ended with its block, and no value is set again: this commit must save what
        // the failed ones kept.
        store.commit();  // space again
        EXPECT_EQ(store.pendingCount(), 0u);
    }
    SettingsStore store(file);
    EXPECT_EQ(store.getInt("HasPlayed"), 1);
    EXPECT_EQ(store.getInt("Mission2Passed"), 1);
    EXPECT_EQ(store.getString("big"), big);
}

TEST(SettingsStore, FailedLastCommitIsReported) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    log::Capture capture;
    // Declared outside the block so that its lock outlives the store and is still held while the
    // destructor tries to save.
    sqlite3* other = nullptr;
    {
        SettingsStore store(file);
        store.setInt("HasPlayed", 1);
        store.commit();
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        store.setInt("Mission3Passed", 1);
        // Drops earlier lines, so the error found below comes from the destructor.
        capture.clear();
    }  // the destructor waits a little for the lock, then reports the loss
    EXPECT_TRUE(capture.contains(LogLevel::Error, "1 changed settings could not be saved"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// ---------------------------------------------------------------------------------------------
// A process killed with SIGKILL at any moment keeps every frame whose commit() returned.

constexpr int kSlots = 16;

// Length and letter both depend on the frame, so a stale or mixed text shows. Frame 100 gives
// "100" and 153 times 'w': 100 % 97 is 3 and 100 % 26 is 22.
std::string frameText(int frame) { return std::to_string(frame) + std::string(150 + frame % 97, char('a' + frame % 26)); }

// The child's side: it writes one frame after another until it is killed, and reports a frame
// after its commit. It leaves by itself just through _exit, with a code that the parent takes as a
// failure.
[[noreturn]] void killChild(const fs::path& file, int reportFd) {
    log::setStderrLevel(LogLevel::Error);
    SettingsStore store(file);
    // Goes on from the frame in the file, so the numbers keep rising from round to round and the
    // parent can check one unbroken sequence.
    for (int frame = store.getInt("frame", 0) + 1;; ++frame) {
        store.setInt("frame", frame);
        // The keys wrap around at different lengths: frame 20 writes slot4, half4 and text0. Each
        // commit thus changes several keys that must appear together.
        store.setInt("slot" + std::to_string(frame % kSlots), frame);
        store.setFloat("half" + std::to_string(frame % 8), static_cast<float>(frame) * 0.5f);
        store.setString("text" + std::to_string(frame % 4), frameText(frame));
        store.commit();
        if (store.pendingCount() != 0) _exit(3);  // would make the report a lie
        // An int is far below the size up to which a pipe write is atomic, so the parent does not
        // see half a number after a kill.
        if (write(reportFd, &frame, sizeof frame) != sizeof frame) _exit(4);
    }
}

// The latest frame <= last that wrote the key of slot `k` of `n` slots, or nothing.
std::optional<int> lastWriter(int last, int k, int n) {
    // Steps back from last to the nearest frame with remainder k. For last 20, k 7, n 16 the step
    // is 13, giving 7. For last 3 the remainder is -4, as C++ keeps the sign; adding n makes the
    // step 12 and j -9, so no frame wrote the key yet.
    int j = last - (((last - k) % n) + n) % n;
    return j >= 1 ? std::optional<int>(j) : std::nullopt;
}

TEST(SettingsStore, KillNineKeepsEveryCommittedFrame) {
    TempDir dir;
    const fs::path file = dir / "kill" / "settings.db";
    // A new seed each run tries other moments for the kill; the trace prints it so that a failing
    // run's choices can be repeated.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    int reported = 0;  // the last frame any child reported as committed
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            killChild(file, fds[1]);
        }
        // The parent must give up its own write end. Otherwise reading the pipe after the child's
        // death would wait for more data and not see the end.
        close(fds[1]);
        // Let it commit a random number of frames (none in some rounds: a kill during open), then
        // kill it after a random extra delay, mid-frame or mid-commit.
        const int frames = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 0 : std::uniform_int_distribution<int>(1, 1500)(rng);
        int got = 0, frame = 0;
        while (got < frames && read(fds[0], &frame, sizeof frame) == sizeof frame) {
            reported = frame;
            ++got;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Rules out a child that stopped with code 3 or 4, or crashed, before the kill reached it.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
        while (read(fds[0], &frame, sizeof frame) == sizeof frame) reported = frame;  // reports still in the pipe
        close(fds[0]);

        log::Capture capture;
        SettingsStore store(file);
        EXPECT_FALSE(capture.contains(LogLevel::Error, "")) << "the file must survive the kill";
        EXPECT_FALSE(capture.contains(LogLevel::Warning, ""));
        const int last = store.getInt("frame", 0);
        // last may be ahead of reported, when the kill came after a commit but before its report.
        // It may not be behind.
        ASSERT_GE(last, reported) << "a frame reported as committed is lost";
        // Every key holds the value of the latest committed frame that wrote it: nothing lost,
        // nothing half-applied.
        for (int k = 0; k < kSlots; ++k) {
            auto j = lastWriter(last, k, kSlots);
            std::string key = "slot" + std::to_string(k);
            // Early on, some keys have no writer yet: with last 3, slot7 must be absent. Finding
            // it would mean that part of an uncommitted frame got in.
            if (j) EXPECT_EQ(store.getInt(key, -1), *j) << key;
            else EXPECT_FALSE(store.hasKey(key)) << key;
        }
        for (int k = 0; k < 8; ++k) {
            auto j = lastWriter(last, k, 8);
            std::string key = "half" + std::to_string(k);
            if (j) EXPECT_EQ(store.getFloat(key, -1.f), static_cast<float>(*j) * 0.5f) << key;
            else EXPECT_FALSE(store.hasKey(key)) << key;
        }
        for (int k = 0; k < 4; ++k) {
            auto j = lastWriter(last, k, 4);
            std::string key = "text" + std::to_string(k);
            if (j) EXPECT_EQ(store.getString(key), frameText(*j)) << key;
            else EXPECT_FALSE(store.hasKey(key)) << key;
        }
        // The next child continues from this frame, so it becomes the least the next round may
        // find, even if that child reports nothing.
        reported = last;
    }
    // Looks at the folder after all the rounds: a store moved aside as corrupt along the way would
    // have left its file here.
    for (auto& e : fs::directory_iterator(dir / "kill"))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

// ---------------------------------------------------------------------------------------------

class EnvVar {
public:
    // Keeps the variable's value at this point, or that it was not set. The name is held as a
    // pointer, so it must outlive the object, as a literal does.
    explicit EnvVar(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvVar() {
        // A variable that was absent before is removed, not set to an empty text, so later tests
        // see the environment as it was.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // Null removes the variable; the 1 lets setenv replace an existing value.
    void set(const char* v) { v ? setenv(name_, v, 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsStore, DefaultDataDir) {
    EnvVar data("KOZMIK_DATA_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
    // The first two are cleared because the machine running the test may have set them, and they
    // take precedence over HOME.
    data.set(nullptr);
    xdg.set(nullptr);
    home.set("/home/pilot");
    EXPECT_EQ(SettingsStore::defaultDataDir(), fs::path("/home/pilot/.local/share/kozmik"));
    // A relative path is passed over, as the XDG rules ask, and the folder under HOME is used
    // again.
    xdg.set("relative/ignored");
    EXPECT_EQ(SettingsStore::defaultDataDir(), fs::path("/home/pilot/.local/share/kozmik"));
    xdg.set("/data/xdg");
    EXPECT_EQ(SettingsStore::defaultDataDir(), fs::path("/data/xdg/kozmik"));
    // Wins over the other two, which are both still set, and is taken as it stands, without
    // "kozmik" added below it.
    data.set("/games/kozmik-data");
    EXPECT_EQ(SettingsStore::defaultDataDir(), fs::path("/games/kozmik-data"));
}

}  // namespace
}  // namespace kz
