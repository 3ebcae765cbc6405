#include "platform/store/SettingsStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

namespace kz {

namespace fs = std::filesystem;

std::string_view toString(StoreType type) {
    switch (type) {
        case StoreType::Int: return "int";
        case StoreType::Float: return "float";
        case StoreType::String: return "string";
    }
    return "int";
}

namespace {

constexpr int kCloseBusyMs = 2000;  // the last commit, from the destructor
constexpr auto kLockNotice = std::chrono::seconds(2);  // a lock held this long at open is logged
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::optional<StoreType> typeFromName(std::string_view name) {
    if (name == "int") return StoreType::Int;
    if (name == "float") return StoreType::Float;
    if (name == "string") return StoreType::String;
    return std::nullopt;
}

// How an attempt to read the file ended.
enum class ReadEnd {
    Ok,
    Malformed,  // SQLite says the file is damaged or no database, or it fails its integrity check
    Foreign,    // a sound database whose "settings" is not the store's table (rows may be carried over)
    Busy,       // another connection holds a lock
    Failed,     // anything else: full disk, read-only, I/O error, ... (says nothing against the file)
};

ReadEnd endFor(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return ReadEnd::Malformed;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return ReadEnd::Busy;
        default: return ReadEnd::Failed;
    }
}

// Ways of reading the file, tried in this order. Only the first writes (and it is the one that
// becomes the saving connection); the others read without writing a byte, for when the first
// cannot work: on a full disk the shared-memory index cannot grow (HeapIndex keeps it in the
// process), in a read-only folder it cannot be created (ReadOnly uses one that exists,
// Immutable reads the file alone, which is exact only when there is no WAL content).
enum class ReadMode { Normal, HeapIndex, ReadOnly, Immutable };

std::string describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int err = db ? sqlite3_system_errno(db) : 0;
    if (err != 0 && (rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB)
        return fmt::format("{} (SQLite code {}, {})", text, rc, std::strerror(err));
    return fmt::format("{} (SQLite code {})", text, rc);
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool hasWalContent(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(withSuffix(file, "-wal"), ec);
    return !ec && size > 0;
}

// "file:" URI of a path, every byte that could mean something in a URI percent-encoded.
std::string fileUri(const fs::path& file, std::string_view query) {
    std::error_code ec;
    fs::path abs = fs::absolute(file, ec);
    if (ec) abs = file;
    std::string out = "file:";
    for (unsigned char c : abs.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
        else out += fmt::format("%{:02X}", c);
    }
    if (!query.empty()) out += '?' + std::string(query);
    return out;
}

// Renames the file and its companions to "<file>.corrupt-N" (N the first number whose names are
// all free). Never deletes anything. Returns the new name of the file, or nothing with `error` set.
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
    for (int n = 1; n < 100000; ++n) {
        fs::path target = withSuffix(file, fmt::format(".corrupt-{}", n));
        bool free = !pathExists(target);
        for (auto* c : kCompanions) free = free && !pathExists(withSuffix(target, c));
        if (!free) continue;
        std::error_code ec;
        if (pathExists(file)) {
            fs::rename(file, target, ec);
            if (ec) {
                error = fmt::format("renaming to {} failed: {}", target.string(), ec.message());
                return std::nullopt;
            }
        }
        for (auto* c : kCompanions) {
            fs::path from = withSuffix(file, c);
            if (!pathExists(from)) continue;
            fs::rename(from, withSuffix(target, c), ec);
            if (ec) {
                // A stale WAL next to a fresh file would be replayed into it: give up on the file.
                error = fmt::format("moved the file to {} but renaming {} failed: {}", target.string(),
                                    from.string(), ec.message());
                return std::nullopt;
            }
        }
        return target;
    }
    error = "no free \".corrupt-N\" name";
    return std::nullopt;
}

// Waits out another program's lock while the store opens: SQLite calls onBusy while the lock is
// held; it sleeps a little and says so once in the log if the wait grows long.
struct LockWait {
    using Clock = std::chrono::steady_clock;
    std::string file;
    Clock::time_point start = Clock::now();
    Clock::time_point deadline;
    bool told = false;

    LockWait(std::string f, std::chrono::milliseconds limit) : file(std::move(f)), deadline(start + limit) {}

    bool expired() const { return Clock::now() >= deadline; }

    // Sleeps up to 20 ms; false once the time is up.
    bool pause() {
        const auto now = Clock::now();
        if (now >= deadline) return false;
        if (!told && now - start >= kLockNotice) {
            told = true;
            log::warning("settings store: {} is locked by another program; waiting for it (up to {} s)", file,
                         std::chrono::duration_cast<std::chrono::seconds>(deadline - start).count());
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(20), deadline - now));
        return true;
    }

    static int onBusy(void* self, int) { return static_cast<LockWait*>(self)->pause() ? 1 : 0; }
};

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The SQLite side. Table: settings(key TEXT PRIMARY KEY, type TEXT ('int'|'float'|'string'),
// value: INTEGER, REAL (NULL for a NaN float: SQLite stores NaN as NULL) or TEXT).

struct SettingsStore::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* end = nullptr;
    sqlite3_stmt* rollback = nullptr;
    bool writable = false;  // WAL mode set, table created, statements prepared

    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() {
        for (auto* s : {begin, upsert, end, rollback}) sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }

    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    ReadEnd failure(int rc, ReadMode mode, std::string& reason) {
        reason = describe(db, rc);
        ReadEnd e = endFor(rc);
        // Only the normal way of reading judges the file: the read-only ways may see a file that
        // another program is changing, and an error there says nothing against it.
        return e == ReadEnd::Malformed && mode != ReadMode::Normal ? ReadEnd::Failed : e;
    }

    // Opens the connection. Writes nothing: closing does not checkpoint until allowCheckpoint().
    ReadEnd connect(const fs::path& file, ReadMode mode, LockWait* wait, std::string& reason) {
        // Always a URI, so no file name is ever taken for one.
        int flags = SQLITE_OPEN_URI;
        std::string name;
        switch (mode) {
            case ReadMode::Normal: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, name = fileUri(file, ""); break;
            case ReadMode::HeapIndex: flags |= SQLITE_OPEN_READWRITE, name = fileUri(file, ""); break;
            case ReadMode::ReadOnly: flags |= SQLITE_OPEN_READONLY, name = fileUri(file, "mode=ro"); break;
            case ReadMode::Immutable: flags |= SQLITE_OPEN_READONLY, name = fileUri(file, "immutable=1"); break;
        }
        int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) return failure(rc, mode, reason);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The file is outside input: no schema-defined functions, no writes to the schema itself.
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        if (wait) sqlite3_busy_handler(db, &LockWait::onBusy, wait);
        else sqlite3_busy_timeout(db, 0);
        if (mode == ReadMode::HeapIndex && (rc = exec("PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK)
            return failure(rc, mode, reason);
        return ReadEnd::Ok;
    }

    void allowCheckpoint() { sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr); }

    // Opens and validates the file and reads every row into `rows` (the rows read before a
    // failure stay there). Writes nothing, so a file found malformed is moved aside with its bytes
    // as they were.
    ReadEnd read(const fs::path& file, ReadMode mode, LockWait* wait, std::vector<StoreEntry>& rows, int& skipped,
                 std::string& reason) {
        if (ReadEnd e = connect(file, mode, wait, reason); e != ReadEnd::Ok) return e;

        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
        if (rc != SQLITE_OK) return failure(rc, mode, reason);
        rc = sqlite3_step(st);
        std::string check;
        if (rc == SQLITE_ROW) check = text(st, 0);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure(rc, mode, reason);
        if (check != "ok") {
            std::replace(check.begin(), check.end(), '\n', ' ');
            reason = fmt::format("integrity check: {}", check);
            return mode == ReadMode::Normal ? ReadEnd::Malformed : ReadEnd::Failed;
        }

        // "settings" (names are case-insensitive) must be the store's table, with nothing of
        // another's on it: a view, index or trigger by that name or on that table can make every
        // write fail, for ever.
        rc = sqlite3_prepare_v2(db,
                                "SELECT type, name, sql IS NULL FROM sqlite_schema "
                                "WHERE lower(name) = 'settings' OR lower(tbl_name) = 'settings'",
                                -1, &st, nullptr);
        if (rc != SQLITE_OK) return failure(rc, mode, reason);
        bool haveTable = false;
        std::string foreign;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const std::string type = text(st, 0), name = text(st, 1);
            const bool automatic = sqlite3_column_int(st, 2) != 0;
            if (type == "table" && sqlite3_stricmp(name.c_str(), "settings") == 0) haveTable = true;
            else if (!(type == "index" && automatic) && foreign.empty())
                foreign = fmt::format("the file has the {} \"{}\" on or in place of the table \"settings\"", type, name);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return failure(rc, mode, reason);

        if (haveTable) {
            // The store's columns, with "key" as the whole primary key.
            rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings')", -1, &st, nullptr);
            if (rc != SQLITE_OK) return failure(rc, mode, reason);
            int matched = 0, columns = 0, keys = 0;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const std::string column = text(st, 0);
                const int pk = sqlite3_column_int(st, 1);
                ++columns;
                keys += pk != 0;
                matched += (column == "key" && pk == 1) || column == "type" || column == "value";
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) return failure(rc, mode, reason);
            if (matched != 3 || columns != 3 || keys != 1) {
                reason = "the table \"settings\" is not the settings store's (other columns)";
                return mode == ReadMode::Normal ? ReadEnd::Foreign : ReadEnd::Failed;
            }

            rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &st, nullptr);
            if (rc != SQLITE_OK) return failure(rc, mode, reason);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (auto e = readRow(st)) rows.push_back(std::move(*e));
                else ++skipped;
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) return failure(rc, mode, reason);
        }
        if (!foreign.empty()) {
            reason = foreign;
            return mode == ReadMode::Normal ? ReadEnd::Foreign : ReadEnd::Failed;
        }
        return ReadEnd::Ok;
    }

    // A text column as a string (copied: the statement's memory goes with the statement).
    static std::string text(sqlite3_stmt* st, int column) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, column))) : std::string();
    }

    // One row, checked: a row of an unknown type, a value of the wrong kind or out of range is
    // skipped (the store never writes such a row).
    static std::optional<StoreEntry> readRow(sqlite3_stmt* st) {
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_TEXT)
            return std::nullopt;
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        auto* tn = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        auto type = typeFromName(std::string_view(tn, static_cast<std::size_t>(sqlite3_column_bytes(st, 1))));
        if (!type) return std::nullopt;
        StoreEntry e{std::move(key), *type};
        int vt = sqlite3_column_type(st, 2);
        switch (*type) {
            case StoreType::Int: {
                if (vt != SQLITE_INTEGER) return std::nullopt;
                long long v = sqlite3_column_int64(st, 2);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
                e.i = v;
                break;
            }
            case StoreType::Float: {
                if (vt == SQLITE_NULL) {
                    e.f = std::numeric_limits<double>::quiet_NaN();
                } else if (vt == SQLITE_FLOAT || vt == SQLITE_INTEGER) {
                    double v = sqlite3_column_double(st, 2);
                    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
                    e.f = static_cast<double>(static_cast<float>(v));
                } else {
                    return std::nullopt;
                }
                break;
            }
            case StoreType::String: {
                if (vt != SQLITE_TEXT) return std::nullopt;
                auto* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                e.s.assign(s, static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
                break;
            }
        }
        return e;
    }

    // Everything that writes: WAL mode, the table, the statements. Retried by write() until it
    // succeeds (a full disk or a read-only file at start must not lose the session's settings).
    bool prepareWrites(std::string& error) {
        if (writable) return true;
        auto failed = [&](int rc) {
            error = describe(db, rc);
            return false;
        };
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (rc != SQLITE_OK) return failed(rc);
        rc = sqlite3_step(st);
        std::string mode = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                               ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                               : "";
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) return failed(rc);
        if (mode != "wal") {
            error = fmt::format("could not switch to WAL mode (journal mode is \"{}\")", mode);
            return false;
        }
        // A file opened read-only (a read-only file system or file) would fail every commit.
        if (sqlite3_db_readonly(db, "main") == 1) {
            error = "the file can only be read (read-only file or file system)";
            return false;
        }
        // NORMAL: in WAL mode a commit reaches the OS (write(2)) before it returns, which is all a
        // killed process needs; only an OS crash or power loss can undo the last commits.
        if ((rc = exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return failed(rc);
        if ((rc = exec("PRAGMA journal_size_limit=1048576")) != SQLITE_OK) return failed(rc);
        if ((rc = exec("CREATE TABLE IF NOT EXISTS settings("
                       "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID")) != SQLITE_OK)
            return failed(rc);
        auto prepare = [&](const char* sql, sqlite3_stmt*& out) {
            if (out) return SQLITE_OK;
            return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &out, nullptr);
        };
        if ((rc = prepare("BEGIN IMMEDIATE", begin)) != SQLITE_OK) return failed(rc);
        if ((rc = prepare("INSERT OR REPLACE INTO settings(key, type, value) VALUES (?1, ?2, ?3)", upsert)) != SQLITE_OK)
            return failed(rc);
        if ((rc = prepare("COMMIT", end)) != SQLITE_OK) return failed(rc);
        if ((rc = prepare("ROLLBACK", rollback)) != SQLITE_OK) return failed(rc);
        writable = true;
        return true;
    }

    static int run(sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }

    // Writes the entries in one transaction; all or nothing.
    template <typename Range>
    bool write(const Range& pending, std::string& error) {
        if (!prepareWrites(error)) return false;
        int rc = run(begin);
        if (rc != SQLITE_OK) {
            error = describe(db, rc);
            if (!sqlite3_get_autocommit(db)) run(rollback);
            return false;
        }
        for (auto it : pending) {
            const StoreEntry& e = it->second.entry;
            auto typeName = toString(e.type);
            sqlite3_bind_text(upsert, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_STATIC);
            sqlite3_bind_text(upsert, 2, typeName.data(), static_cast<int>(typeName.size()), SQLITE_STATIC);
            switch (e.type) {
                case StoreType::Int: sqlite3_bind_int64(upsert, 3, e.i); break;
                case StoreType::Float: sqlite3_bind_double(upsert, 3, e.f); break;
                case StoreType::String:
                    sqlite3_bind_text(upsert, 3, e.s.data(), static_cast<int>(e.s.size()), SQLITE_STATIC);
                    break;
            }
            rc = run(upsert);
            sqlite3_clear_bindings(upsert);
            if (rc != SQLITE_OK) break;
        }
        if (rc == SQLITE_OK) rc = run(end);
        if (rc != SQLITE_OK) {
            error = describe(db, rc);
            if (!sqlite3_get_autocommit(db)) run(rollback);
            return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------

SettingsStore::SettingsStore(fs::path file, std::chrono::milliseconds lockWait) : file_(std::move(file)) {
    std::string why;
    if (open(lockWait, why)) {
        log::info("settings store: {} ({} keys)", file_.string(), values_.size());
        return;
    }
    if (memoryOnly_) return;
    if (read_)
        failed(fmt::format("settings store: {} cannot be written ({}); playing on with the {} settings read from it, "
                           "keeping changes in memory and retrying to save every frame",
                           file_.string(), why, values_.size()));
    else
        failed(fmt::format("settings store: cannot open {} ({}); the file is left as it is, the game starts with "
                           "default settings and opening it is retried every frame",
                           file_.string(), why));
}

void SettingsStore::merge(std::vector<StoreEntry>& rows, bool asPending) {
    for (auto& e : rows) {
        auto [it, made] = values_.try_emplace(e.key);
        if (!made) continue;  // the game's own value (set since the start) is newer
        it->second.entry = std::move(e);
        if (asPending) {
            it->second.pending = true;
            pending_.push_back(it);
        }
    }
    rows.clear();
}

bool SettingsStore::open(std::chrono::milliseconds lockWait, std::string& why) {
    const std::string name = file_.string();
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec) {
        why = fmt::format("cannot create the folder {}: {}", file_.parent_path().string(), ec.message());
        return false;
    }

    // Lives as long as this call: the connection's busy handler points at it until the end.
    LockWait wait(name, lockWait);
    auto db = std::make_unique<Db>();
    if (read_) {
        // The rows are in memory already: only the saving connection is missing.
        if (db->connect(file_, ReadMode::Normal, &wait, why) != ReadEnd::Ok) return false;
    } else {
        std::vector<StoreEntry> rows;
        int skipped = 0;
        std::string reason;
        ReadEnd end;
        std::error_code sec;
        auto status = fs::status(file_, sec);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            // A folder, a device or a pipe where the file should be is no settings file.
            end = ReadEnd::Malformed;
            reason = "not a regular file";
        } else {
            for (;;) {
                rows.clear();
                skipped = 0;
                db = std::make_unique<Db>();
                end = db->read(file_, ReadMode::Normal, &wait, rows, skipped, reason);
                if (end != ReadEnd::Busy || !wait.pause()) break;
            }
        }

        if (end == ReadEnd::Malformed || end == ReadEnd::Foreign) {
            db.reset();  // closes without touching the file
            std::vector<StoreEntry> carried;
            if (end == ReadEnd::Foreign) carried = std::move(rows);
            std::string moveError;
            auto aside = moveAside(file_, moveError);
            if (!aside) {
                log::error("settings store: {} is corrupt or not a settings file ({}) and could not be moved aside ({}); "
                           "settings are kept in memory only and will not be saved",
                           name, reason, moveError);
                merge(carried, false);
                memoryOnly_ = true;
                read_ = true;
                return false;
            }
            log::error("settings store: {} is corrupt or not a settings file ({}); moved it aside to {} and starting {}",
                       name, reason, aside->string(),
                       carried.empty() ? std::string("with empty settings")
                                       : fmt::format("with the {} settings read from it", carried.size()));
            merge(carried, true);  // into the fresh file with the first commit
            rows.clear();
            skipped = 0;
            db = std::make_unique<Db>();
            end = db->read(file_, ReadMode::Normal, &wait, rows, skipped, reason);
            if (end == ReadEnd::Malformed || end == ReadEnd::Foreign) end = ReadEnd::Failed;  // leave it be now
        }

        if (end != ReadEnd::Ok && end != ReadEnd::Busy) {
            // The file may be fine: read it in a way that writes nothing (with the failed
            // connection closed first, so that its locks are not in the way).
            db.reset();
            for (ReadMode mode : {ReadMode::HeapIndex, ReadMode::ReadOnly, ReadMode::Immutable}) {
                if (mode == ReadMode::Immutable && hasWalContent(file_)) continue;  // would miss the latest saves
                std::vector<StoreEntry> again;
                int skippedAgain = 0;
                std::string ignored;
                Db reader;
                if (reader.read(file_, mode, nullptr, again, skippedAgain, ignored) == ReadEnd::Ok) {
                    rows = std::move(again);
                    skipped = skippedAgain;
                    read_ = true;
                    break;
                }
            }
        }
        if (end == ReadEnd::Ok) read_ = true;
        merge(rows, false);  // all of them, or those read before the failure
        if (read_ && skipped > 0)
            log::warning("settings store: ignored {} malformed entries in {} (they read as absent)", skipped, name);
        if (end != ReadEnd::Ok) {
            why = reason;
            return false;
        }
    }

    if (!db->prepareWrites(why)) return false;
    db->allowCheckpoint();
    sqlite3_busy_timeout(db->db, 0);  // from now on a busy file fails the frame's commit, never stalls it
    db_ = std::move(db);
    return true;
}

void SettingsStore::failed(const std::string& message) {
    if (failures_++ == 0) log::error("{}", message);
}

SettingsStore::~SettingsStore() {
    if (!pending_.empty()) {
        if (memoryOnly_)
            log::error("settings store: {} changed settings are lost (running in memory only)", pending_.size());
        else if (!commitWithTimeout(kCloseBusyMs))
            log::error("settings store: {} changed settings could not be saved to {} and are lost", pending_.size(),
                       file_.string());
    }
    db_.reset();  // the last connection checkpoints the WAL into the file
}

const SettingsStore::Slot* SettingsStore::find(std::string_view key, StoreType type) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.entry.type != type) return nullptr;
    return &it->second;
}

int SettingsStore::getInt(std::string_view key, int def) const {
    auto* s = find(key, StoreType::Int);
    return s ? static_cast<int>(s->entry.i) : def;
}

float SettingsStore::getFloat(std::string_view key, float def) const {
    auto* s = find(key, StoreType::Float);
    return s ? static_cast<float>(s->entry.f) : def;
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) const {
    auto* s = find(key, StoreType::String);
    return s ? s->entry.s : std::string(def);
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::pair<SettingsStore::Map::iterator, bool> SettingsStore::slotFor(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) return {it, false};
    return {values_.emplace(std::string(key), Slot{StoreEntry{std::string(key), StoreType::Int}}).first, true};
}

void SettingsStore::stored(Map::iterator it, bool changed) {
    if (changed && !it->second.pending) {
        it->second.pending = true;
        pending_.push_back(it);
    }
    if (observer_) observer_(it->second.entry);
}

void SettingsStore::setInt(std::string_view key, int v) {
    auto [it, made] = slotFor(key);
    StoreEntry& e = it->second.entry;
    bool changed = made || e.type != StoreType::Int || e.i != v;
    e.type = StoreType::Int;
    e.i = v;
    e.f = 0;
    e.s.clear();
    stored(it, changed);
}

void SettingsStore::setFloat(std::string_view key, float v) {
    auto [it, made] = slotFor(key);
    StoreEntry& e = it->second.entry;
    double d = static_cast<double>(v);
    bool changed = made || e.type != StoreType::Float || !sameBits(e.f, d);
    e.type = StoreType::Float;
    e.i = 0;
    e.f = d;
    e.s.clear();
    stored(it, changed);
}

void SettingsStore::setString(std::string_view key, std::string_view v) {
    auto [it, made] = slotFor(key);
    StoreEntry& e = it->second.entry;
    bool changed = made || e.type != StoreType::String || e.s != v;
    e.type = StoreType::String;
    e.i = 0;
    e.f = 0;
    e.s.assign(v);
    stored(it, changed);
}

void SettingsStore::commit() { commitWithTimeout(0); }

bool SettingsStore::commitWithTimeout(int busyMs) {
    if (memoryOnly_) return pending_.empty();
    if (pending_.empty() && read_) return true;
    if (!db_) {
        const bool wasRead = read_;
        std::string why;
        const bool opened = open(std::chrono::milliseconds(busyMs), why);
        if (!wasRead && read_)
            log::info("settings store: read {} now; {} keys", file_.string(), values_.size());
        if (!opened) {
            failed(fmt::format("settings store: could not save {} changed settings to {} ({}); they are kept in "
                               "memory and saving is retried every frame",
                               pending_.size(), file_.string(), why));
            return false;
        }
        if (pending_.empty()) {
            if (failures_ > 0) log::info("settings store: {} works again after {} failed attempts", file_.string(), failures_);
            failures_ = 0;
            return true;
        }
    }
    if (busyMs > 0) sqlite3_busy_timeout(db_->db, busyMs);
    std::string error;
    bool ok = db_->write(pending_, error);
    if (busyMs > 0) sqlite3_busy_timeout(db_->db, 0);
    if (ok) {
        for (auto it : pending_) it->second.pending = false;
        pending_.clear();
        if (failures_ > 0)
            log::info("settings store: saved to {} again after {} failed attempts", file_.string(), failures_);
        failures_ = 0;
        return true;
    }
    failed(fmt::format("settings store: could not save {} changed settings to {} ({}); they are kept in memory and "
                       "saving is retried every frame",
                       pending_.size(), file_.string(), error));
    return false;
}

std::vector<StoreEntry> SettingsStore::entries() const {
    std::vector<StoreEntry> out;
    out.reserve(values_.size());
    for (auto& [key, slot] : values_) out.push_back(slot.entry);
    return out;
}

void SettingsStore::setWriteObserver(std::function<void(const StoreEntry&)> observer) { observer_ = std::move(observer); }

const fs::path& SettingsStore::file() const { return file_; }

bool SettingsStore::isPersistent() const { return !memoryOnly_; }

bool SettingsStore::hasReadFile() const { return read_; }

bool SettingsStore::canWrite() const { return db_ != nullptr; }

std::size_t SettingsStore::pendingCount() const { return pending_.size(); }

fs::path SettingsStore::defaultDataDir() {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    if (auto dir = env("KOZMIK_DATA_DIR"); !dir.empty()) return dir;
    // XDG base directories ignore a relative XDG_DATA_HOME.
    if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "kozmik";
    std::string home = env("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) home = ".";
    return fs::path(home) / ".local" / "share" / "kozmik";
}

}  // namespace kz
