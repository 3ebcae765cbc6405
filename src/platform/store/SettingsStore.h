#pragma once
// The settings store: the platform's persistent key-value store of integers, floats and strings.
// Everything the game remembers between runs lives here.
//
// - Reads come from an in-memory copy loaded at open: a read is one map look-up, no I/O and no
//   allocation, so the game may read every frame.
// - set* changes the copy at once and marks the key pending; commit() writes every pending key in
//   one SQLite transaction. The engine calls commit() at the end of every frame; with nothing
//   pending it does nothing.
// - The file is SQLite in WAL mode with synchronous=NORMAL: a committed transaction is in the WAL
//   through write(2) before commit() returns, so a process killed at any moment keeps every commit
//   that returned. (NORMAL only gives up the very last commits on an OS crash or power loss, never
//   consistency; FULL would add an fsync to every frame that writes, e.g. each frame of a volume
//   slider drag.)
// - A failed commit (disk full, read-only file, another process holding the write lock) logs an
//   error, keeps the values in memory (reads see them) and is retried by the next commit().
// - A file that is corrupt, not a database or unreadable is moved aside to "<file>.corrupt-N" with
//   its companions, never deleted; the store starts empty on a fresh file. If no file can be used
//   at all, the store logs an error and runs in memory only.
// - Keys are case-sensitive byte strings (any UTF-8) and outside input: all SQL binds them.
// Single-threaded: the game uses the store from the main thread only.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kz {

enum class StoreType { Int, Float, String };

std::string_view toString(StoreType type);

struct StoreEntry {
    std::string key;
    StoreType type;
    long long i = 0;
    double f = 0;
    std::string s;

    bool operator==(const StoreEntry&) const = default;
};

class SettingsStore {
public:
    // Opens or creates the store file (parent folders created). A file that is corrupt, not a
    // database, or unreadable is moved aside (renamed to "<file>.corrupt-N", N the first free number,
    // together with its -wal/-shm companions, which become "<file>.corrupt-N-wal" / "-shm"; never
    // deleted), an error is logged naming both paths, and the store starts empty and working on a
    // fresh file. If the file cannot be created or opened at all, an error is logged and the store
    // runs in memory only (isPersistent() is false).
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore();  // commits what is pending (waiting up to a few seconds for a busy file)

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A key that is absent or holds another type reads as the default.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    bool hasKey(std::string_view key) const;

    // Writing a key with another type replaces it. Every call reaches the write observer.
    void setInt(std::string_view key, int v);
    void setFloat(std::string_view key, float v);
    void setString(std::string_view key, std::string_view v);

    // Writes every pending change in one transaction. The engine calls this at the end of every
    // frame, so a write is durable at the latest by the end of its frame. Never blocks on a busy
    // file: a commit that cannot get the write lock at once fails and is retried next frame.
    void commit();

    std::vector<StoreEntry> entries() const;  // sorted by key (byte order; used by the state dump)

    // Called on every set* (for the runner's trace), in call order, after the value is stored.
    void setWriteObserver(std::function<void(const StoreEntry&)> observer);

    const std::filesystem::path& file() const;
    bool isPersistent() const;          // false when running in memory only
    std::size_t pendingCount() const;   // keys changed since the last successful commit

    // Where the store lives by default: $KOZMIK_DATA_DIR if set, else $XDG_DATA_HOME/kozmik, else
    // ~/.local/share/kozmik.
    static std::filesystem::path defaultDataDir();

private:
    struct Slot {
        StoreEntry entry;
        bool pending = false;
    };
    using Map = std::map<std::string, Slot, std::less<>>;
    struct Db;  // the SQLite connection and its statements

    const Slot* find(std::string_view key, StoreType type) const;
    std::pair<Map::iterator, bool> slotFor(std::string_view key);  // bool: newly made
    void stored(Map::iterator it, bool changed);
    bool commitWithTimeout(int busyMs);

    std::filesystem::path file_;
    Map values_;
    std::vector<Map::iterator> pending_;  // each pending key once, in first-change order
    std::function<void(const StoreEntry&)> observer_;
    std::unique_ptr<Db> db_;
    int failedCommits_ = 0;               // commits failed in a row
    std::string lastCommitError_;
};

}  // namespace kz
