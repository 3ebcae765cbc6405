// The settings store when the disk or another program is in the way: a full disk, a read-only
// file system, failing reads, locks, files whose "settings" belongs to someone else. The rule
// under test: only a malformed file is moved aside; everything else keeps the file, plays on with
// what could be read and retries until the values are saved.
#include "platform/store/SettingsStore.h"

#include "FaultyDisk.h"
#include "StoreTestSupport.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace kz {
namespace {

namespace fs = std::filesystem;
using namespace kz::test;
using Fault = FaultyDisk::Fault;
using namespace std::chrono_literals;

int errorLines(const log::Capture& capture) {
    int n = 0;
    for (auto& l : capture.lines()) n += l.level == LogLevel::Error;
    return n;
}

bool anythingMovedAside(const fs::path& dir) {
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt") != std::string::npos) return true;
    return false;
}

// The player's progress, saved by an earlier run. `killed`: that run was killed after its last
// commit, so the newest values are only in the WAL (and the -shm index exists).
void savedProgress(const fs::path& file, bool killed) {
    auto save = [&] {
        SettingsStore store(file);
        store.setInt("HasPlayed", 1);
        store.setInt("Mission1Passed", 1);
        store.setFloat("MasterVolume", 0.25f);
        store.commit();
        if (killed) _exit(store.pendingCount() == 0 ? 0 : 1);  // no destructor: no checkpoint
    };
    if (!killed) return save();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) save();
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(suffixed(file, "-wal")));
}

void expectProgress(const SettingsStore& store) {
    EXPECT_EQ(store.getInt("HasPlayed"), 1);
    EXPECT_EQ(store.getInt("Mission1Passed"), 1);
    EXPECT_EQ(store.getFloat("MasterVolume", 1.f), 0.25f);
}

struct DiskCase {
    const char* name;
    bool killed;                      // the last run left its WAL
    Fault fault;                      // through the fault layer, or:
    bool sizeLimit;                   // the kernel's file size limit (EFBIG), no fault layer
    bool readable;                    // the saved values can be read despite the fault
};

std::string caseName(const DiskCase& c) { return c.name; }

// A full disk, a read-only file system or failing reads at start: the file is never taken for
// corrupt, the game plays with the values that could be read, a change is kept and saved once
// the disk works again, and the log says so once.
TEST(SettingsStoreFaults, DiskFaultsAtStartKeepTheFileAndItsValues) {
    const DiskCase cases[] = {
        {"full disk (ENOSPC)", false, Fault::Full, false, true},
        {"full disk after a killed run", true, Fault::Full, false, true},
        {"file size limit (EFBIG from the kernel)", false, Fault::None, true, true},
        {"read-only file system", false, Fault::ReadOnly, false, true},
        {"read-only file system after a killed run", true, Fault::ReadOnly, false, true},
        {"failing reads (EIO)", false, Fault::BadReads, false, false},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(caseName(c));
        TempDir dir;
        const fs::path file = dir / "settings.db";
        savedProgress(file, c.killed);
        const std::string before = readBytes(file);

        log::Capture capture;
        {
            FaultyDisk disk(dir.path());
            std::optional<FileSizeLimit> limit;
            disk.set(c.fault);
            if (c.sizeLimit) limit.emplace(1024);

            SettingsStore store(file);
            EXPECT_TRUE(store.isPersistent());
            EXPECT_FALSE(store.canWrite());
            EXPECT_EQ(store.hasReadFile(), c.readable);
            if (c.readable) expectProgress(store);
            else EXPECT_EQ(store.getInt("Mission1Passed"), 0);
            EXPECT_TRUE(capture.contains(LogLevel::Error, file.string()));
            EXPECT_FALSE(anythingMovedAside(dir.path()));
            EXPECT_EQ(readBytes(file), before) << "the file must be left as it was";

            // The player goes on: the change is kept in memory; frames retry without more errors.
            store.setInt("Mission2Passed", 1);
            for (int frame = 0; frame < 5; ++frame) store.commit();
            EXPECT_EQ(store.pendingCount(), 1u);
            EXPECT_EQ(store.getInt("Mission2Passed"), 1);
            EXPECT_EQ(errorLines(capture), 1) << "one error for the run of failures";

            // The disk works again: the next frame reads what it could not and saves.
            disk.set(Fault::None);
            limit.reset();
            store.commit();
            EXPECT_EQ(store.pendingCount(), 0u);
            EXPECT_TRUE(store.canWrite());
            expectProgress(store);
            EXPECT_TRUE(capture.contains(LogLevel::Info, "again after"));
        }
        SettingsStore reopened(file);
        expectProgress(reopened);
        EXPECT_EQ(reopened.getInt("Mission2Passed"), 1);
        EXPECT_FALSE(anythingMovedAside(dir.path()));
    }
}

// Another program holds the file locked (e.g. a database tool in exclusive mode).
class Locker {
public:
    explicit Locker(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM settings;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~Locker() { release(); }
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST(SettingsStoreFaults, ALockAtStartIsWaitedOut) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    savedProgress(file, false);
    Locker lock(file);
    std::thread releaser([&] {
        std::this_thread::sleep_for(2500ms);
        lock.release();
    });
    log::Capture capture;
    SettingsStore store(file);  // waits for the lock instead of starting without the progress
    releaser.join();
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "locked by another program"));
    EXPECT_EQ(errorLines(capture), 0);
    EXPECT_TRUE(store.hasReadFile());
    EXPECT_TRUE(store.canWrite());
    expectProgress(store);
}

TEST(SettingsStoreFaults, ALockOutlastingTheWaitIsRetriedAndMerged) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    savedProgress(file, false);
    log::Capture capture;
    std::optional<Locker> lock(file);
    {
        SettingsStore store(file, 200ms);
        EXPECT_TRUE(store.isPersistent()) << "never a memory-only run";
        EXPECT_FALSE(store.hasReadFile());
        EXPECT_TRUE(capture.contains(LogLevel::Error, "cannot open"));
        // The game starts with defaults and writes over one saved key meanwhile.
        store.setFloat("MasterVolume", 0.75f);
        store.setInt("Mission2Passed", 1);
        for (int frame = 0; frame < 3; ++frame) store.commit();
        EXPECT_EQ(store.pendingCount(), 2u);
        EXPECT_FALSE(store.hasKey("Mission1Passed"));

        lock.reset();
        store.commit();  // reads the file, keeps the game's newer values, saves them
        EXPECT_TRUE(store.hasReadFile());
        EXPECT_EQ(store.pendingCount(), 0u);
        EXPECT_EQ(store.getInt("Mission1Passed"), 1);
        EXPECT_EQ(store.getFloat("MasterVolume"), 0.75f);
        EXPECT_EQ(errorLines(capture), 1);
    }
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.getInt("HasPlayed"), 1);
    EXPECT_EQ(reopened.getInt("Mission1Passed"), 1);
    EXPECT_EQ(reopened.getInt("Mission2Passed"), 1);
    EXPECT_EQ(reopened.getFloat("MasterVolume"), 0.75f);
    EXPECT_FALSE(anythingMovedAside(dir.path()));
}

TEST(SettingsStoreFaults, AFolderThatCannotBeCreatedYetIsRetried) {
    TempDir dir;
    writeBytes(dir / "notAFolder", "x");
    const fs::path file = dir / "notAFolder" / "settings.db";
    log::Capture capture;
    {
        SettingsStore store(file);
        EXPECT_TRUE(capture.contains(LogLevel::Error, "cannot create the folder"));
        store.setInt("HasPlayed", 1);
        store.setFloat("MasterVolume", 0.5f);
        store.commit();
        EXPECT_EQ(store.getInt("HasPlayed"), 1);
        EXPECT_EQ(store.pendingCount(), 2u);
        EXPECT_EQ(readBytes(dir / "notAFolder"), "x") << "what is in the way is not touched";
        EXPECT_EQ(errorLines(capture), 1);

        fs::remove(dir / "notAFolder");
        store.commit();
        EXPECT_EQ(store.pendingCount(), 0u);
    }
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.getInt("HasPlayed"), 1);
    EXPECT_EQ(reopened.getFloat("MasterVolume"), 0.5f);
}

// Sound databases whose "settings" is not (only) the store's table: a view, an index or a
// trigger in its place or on it would make every save fail for ever. Such a file is moved aside;
// the rows that can still be read are carried over into the fresh file.
TEST(SettingsStoreFaults, ASettingsTableThatIsNotTheStoresIsMovedAsideKeepingItsRows) {
    struct Case {
        const char* name;
        const char* sql;      // run on a store file holding the progress
        const char* logged;   // what the error names
        bool rowsCarried;
    };
    const Case cases[] = {
        {"a view named settings", "DROP TABLE settings; CREATE VIEW settings AS SELECT 'k' AS key, 'int' AS type, 1 AS value;",
         "view \"settings\"", false},
        {"a view with another letter case", "DROP TABLE settings; CREATE VIEW SETTINGS AS SELECT 1;", "view \"SETTINGS\"", false},
        {"an index named settings", "DROP TABLE settings; CREATE TABLE other(a); CREATE INDEX settings ON other(a);",
         "index \"settings\"", false},
        {"a trigger that refuses writes",
         "CREATE TRIGGER no_writes BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'read only'); END;",
         "trigger \"no_writes\"", true},
        {"a unique index that refuses a second ship key",
         "CREATE UNIQUE INDEX one_ship ON settings(type) WHERE key LIKE 'Gemi%';", "index \"one_ship\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.db";
        savedProgress(file, false);
        sql(file, c.sql);
        {
            log::Capture capture;
            SettingsStore store(file);
            EXPECT_TRUE(capture.contains(LogLevel::Error, c.logged));
            EXPECT_TRUE(capture.contains(LogLevel::Error, suffixed(file, ".corrupt-1").string()));
            if (c.rowsCarried) expectProgress(store);
            else EXPECT_TRUE(store.entries().empty());
            store.setInt("Mission2Passed", 1);
            store.setInt("Gemi2", 0);
            store.setInt("Gemi3", 0);  // the unique index would refuse the second
            store.commit();
            EXPECT_EQ(store.pendingCount(), 0u) << "the game can save again";
        }
        EXPECT_TRUE(fs::exists(suffixed(file, ".corrupt-1")));
        log::Capture capture;
        SettingsStore reopened(file);
        EXPECT_EQ(errorLines(capture), 0);
        EXPECT_EQ(reopened.getInt("Mission2Passed"), 1);
        if (c.rowsCarried) expectProgress(reopened);
    }
}

}  // namespace
}  // namespace kz
