#include "platform/store/SettingsStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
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

constexpr int kOpenBusyMs = 2000;   // waiting for another process at open
constexpr int kCloseBusyMs = 2000;  // the last commit, from the destructor
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::optional<StoreType> typeFromName(std::string_view name) {
    if (name == "int") return StoreType::Int;
    if (name == "float") return StoreType::Float;
    if (name == "string") return StoreType::String;
    return std::nullopt;
}

// Failures that say nothing about the file itself (it may be fine): such a file is never moved
// aside.
bool isEnvironmentError(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT: return true;
        default: return false;
    }
}

std::string describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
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

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The SQLite side. Table: settings(key TEXT PRIMARY KEY, type TEXT ('int'|'float'|'string'),
// value: INTEGER, REAL (NULL for a NaN float: SQLite stores NaN as NULL) or TEXT).

struct SettingsStore::Db {
    enum class Status { Ok, Unusable, Unavailable };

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

    // Opens and validates the file and reads every row into `rows`. Writes nothing to the file (so
    // a file found unusable is moved aside with its bytes as they were).
    Status open(const fs::path& file, std::vector<StoreEntry>& rows, int& skipped, std::string& reason) {
        bool existed = pathExists(file);
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            reason = describe(db, rc);
            return existed && !isEnvironmentError(rc) ? Status::Unusable : Status::Unavailable;
        }
        sqlite3_extended_result_codes(db, 1);
        // Closing must not checkpoint into a file that may turn out corrupt: re-enabled once valid.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The file is outside input: no schema-defined functions, no writes to the schema itself.
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_busy_timeout(db, kOpenBusyMs);

        auto fail = [&](int code) {
            reason = describe(db, code);
            return isEnvironmentError(code) ? Status::Unavailable : Status::Unusable;
        };

        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(st);
        std::string check;
        if (rc == SQLITE_ROW) {
            auto* t = sqlite3_column_text(st, 0);
            check = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
        if (check != "ok") {
            std::replace(check.begin(), check.end(), '\n', ' ');
            reason = fmt::format("integrity check: {}", check);
            return Status::Unusable;
        }

        // The name "settings" (names are case-insensitive) must be free or be our table.
        rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE lower(name) = 'settings'", -1, &st, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        bool haveTable = false;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (t && std::string_view(t) == "table") {
                haveTable = true;
            } else if (!t || std::string_view(t) != "index") {
                sqlite3_finalize(st);
                reason = fmt::format("\"settings\" is a {}, not a table", t ? t : "?");
                return Status::Unusable;
            }
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return fail(rc);

        if (haveTable) {
            rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &st, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (auto e = readRow(st)) rows.push_back(std::move(*e));
                else ++skipped;
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) return fail(rc);
        }

        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return Status::Ok;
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

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {
    const std::string name = file_.string();
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec) {
        log::error("settings store: cannot create the folder {} ({}); settings are kept in memory only and will not be saved",
                   file_.parent_path().string(), ec.message());
        return;
    }

    std::vector<StoreEntry> rows;
    int skipped = 0;
    std::string reason;
    auto db = std::make_unique<Db>();
    auto status = db->open(file_, rows, skipped, reason);
    if (status == Db::Status::Unusable) {
        db.reset();  // closes without touching the file
        std::string moveError;
        auto aside = moveAside(file_, moveError);
        if (!aside) {
            log::error("settings store: {} is corrupt or unreadable ({}) and could not be moved aside ({}); "
                       "settings are kept in memory only and will not be saved",
                       name, reason, moveError);
            return;
        }
        log::error("settings store: {} is corrupt or unreadable ({}); moved it aside to {} and starting with empty settings",
                   name, reason, aside->string());
        rows.clear();
        skipped = 0;
        db = std::make_unique<Db>();
        status = db->open(file_, rows, skipped, reason);
    }
    if (status != Db::Status::Ok) {
        log::error("settings store: cannot open {} ({}); settings are kept in memory only and will not be saved",
                   name, reason);
        return;
    }
    db_ = std::move(db);
    for (auto& e : rows) {
        std::string key = e.key;
        values_.emplace(std::move(key), Slot{std::move(e)});
    }
    if (skipped > 0)
        log::warning("settings store: ignored {} malformed entries in {} (they read as absent)", skipped, name);

    std::string error;
    if (!db_->prepareWrites(error)) {
        lastCommitError_ = error;
        failedCommits_ = 1;
        log::error("settings store: {} cannot be written ({}); changed settings are kept in memory and saving is retried every frame",
                   name, error);
    }
    sqlite3_busy_timeout(db_->db, 0);  // from now on a busy file fails the frame's commit, never stalls it
    log::info("settings store: {} ({} keys)", name, values_.size());
}

SettingsStore::~SettingsStore() {
    if (!pending_.empty()) {
        if (!db_)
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
    if (pending_.empty()) return true;
    if (!db_) return false;  // memory only: reported at open
    if (busyMs > 0) sqlite3_busy_timeout(db_->db, busyMs);
    std::string error;
    bool ok = db_->write(pending_, error);
    if (busyMs > 0) sqlite3_busy_timeout(db_->db, 0);
    if (ok) {
        for (auto it : pending_) it->second.pending = false;
        pending_.clear();
        if (failedCommits_ > 0)
            log::info("settings store: saved to {} again after {} failed attempts", file_.string(), failedCommits_);
        failedCommits_ = 0;
        lastCommitError_.clear();
        return true;
    }
    ++failedCommits_;
    // One error per run of failures (and per new cause), not one per frame.
    if (failedCommits_ == 1 || error != lastCommitError_)
        log::error("settings store: could not save {} changed settings to {} ({}); they are kept in memory and saving is retried every frame",
                   pending_.size(), file_.string(), error);
    lastCommitError_ = std::move(error);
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

bool SettingsStore::isPersistent() const { return db_ != nullptr; }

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
