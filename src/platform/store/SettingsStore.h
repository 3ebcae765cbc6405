#pragma once
// The settings store: the platform's persistent key-value store of integers, floats and strings.
// Everything the game remembers between runs lives here, so the store's first rule is that it
// never loses the player's progress.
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
// - Only a file that SQLite reports as malformed, that fails its integrity check, or whose
//   "settings" table is not the store's own (a view, an index or a trigger in its place, other
//   columns) is moved aside to "<file>.corrupt-N" with its companions, never deleted. Rows that
//   could still be read from such a file are carried over into the fresh one.
// - Every other failure (a full disk, a read-only folder or file system, an I/O error, another
//   program holding a lock) keeps the file: the store reads what it can (falling back to
//   read-only ways of reading when it cannot open the file for writing), the game runs with
//   those values, changes are kept in memory, and opening, reading and saving are retried every
//   frame until they work. Each run of failures is logged once, and its end once.
// - A lock at open is waited out (up to a limit, with one line in the log); if it outlasts the
//   limit the game starts with what it has and the file is read and merged in the first frame
//   it can be (keys the game changed meanwhile keep the game's value).
// - Keys are case-sensitive byte strings (any UTF-8) and outside input: all SQL binds them.
// Single-threaded: the game uses the store from the main thread only.
#include <chrono>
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
    // How long opening waits for another program that holds a lock on the file.
    static constexpr std::chrono::milliseconds kDefaultLockWait{20000};

    // Opens or creates the store file (parent folders created) and reads it, as described above.
    // Never throws and never stops the game: whatever goes wrong is logged and retried.
    explicit SettingsStore(std::filesystem::path file, std::chrono::milliseconds lockWait = kDefaultLockWait);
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
    // file: a commit that cannot get the write lock at once fails and is retried next frame. While
    // the file could not be read or opened for writing, each call tries again first.
    void commit();

    std::vector<StoreEntry> entries() const;  // sorted by key (byte order; used by the state dump)

    // Called on every set* (for the runner's trace), in call order, after the value is stored.
    void setWriteObserver(std::function<void(const StoreEntry&)> observer);

    const std::filesystem::path& file() const;
    // False only when a malformed file could not even be moved aside: then nothing is saved.
    bool isPersistent() const;
    bool hasReadFile() const;           // the file's rows are in memory (false while it is unreadable)
    bool canWrite() const;              // a connection that saves is open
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
    void merge(std::vector<StoreEntry>& rows, bool asPending);
    // Reads the file (waiting up to lockWait for a lock) and, when it can, opens the connection
    // that saves. Returns false when the file is still unreadable or unwritable; `why` says why.
    bool open(std::chrono::milliseconds lockWait, std::string& why);
    bool commitWithTimeout(int busyMs);
    void failed(const std::string& message);  // logs the first failure of a run of failures

    std::filesystem::path file_;
    Map values_;
    std::vector<Map::iterator> pending_;  // each pending key once, in first-change order
    std::function<void(const StoreEntry&)> observer_;
    std::unique_ptr<Db> db_;              // the connection that saves, once it could be opened
    bool read_ = false;                   // the file's rows have been read
    bool memoryOnly_ = false;             // a malformed file could not be moved aside
    int failures_ = 0;                    // opens and commits failed in a row
};

}  // namespace kz
