/*
 * Keeps settings in memory and mirrors them to a SQLite file. Opening loads the usable rows, so
 * later reads need no SQL; a set changes the memory copy and queues the entry. The frame loop
 * writes the queue in one transaction once the commit interval has passed, and a checkpoint then
 * copies the write-ahead log into the main file. A null db_ is the shared sign of memory-only
 * play: sets are no longer queued and commits do nothing. A damaged file is renamed and replaced
 * by a new one, while a file that fails in another way stays in place.
 */
#include "engine/settings/SqliteSettingsStore.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/Concat.h"

namespace otlak {

namespace {

// How long a statement waits for another connection's lock. Commits run on the frame, so this
// stays short; a commit that times out is retried at the next due commit.
constexpr int kBusyTimeoutMs = 100;
constexpr int kMaxRowLogLines = 10;  // bad rows named one by one, the rest counted

// The value column has no declared type, so SQLite keeps an integer or a real as it was bound.
// loadRows relies on that when it compares the stored class with the type column.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
    "('int', 'float')), value NOT NULL)";
// The type is replaced along with the value, so a key that changes from int to float keeps a
// single row.
constexpr const char* kUpsert =
    "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff gives 11, SQLITE_CORRUPT.
bool isCorruptCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The message belongs to the latest call on the connection, so this must run before another call
// replaces it. Without a connection the text comes from the code alone.
std::string describe(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return text + " (code " + std::to_string(rc) + ")";
}

std::string quoted(const std::filesystem::path& p) { return concat("'", p.string(), "'"); }

// Appends to the whole file name instead of replacing the extension, which is how SQLite names its
// side files: settings.db gives settings.db-wal.
std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += std::string(suffix);
  return out;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path file, Log& log,
                                         SqliteSettingsDef def)
    : file_(std::move(file)), log_(&log), def_(def) {
  // Written as a negation so that NaN is caught as well as negative numbers. With 0, changes are
  // due at every check.
  if (!(def_.commitInterval >= 0.0)) def_.commitInterval = 0.0;
}

// Returns a store in every case; when the file cannot be used, its db_ is null. Only a damaged
// file gets a second attempt, on a fresh file after the old one was moved, and a failure of that
// attempt is not followed by another move.
std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::open(const std::filesystem::path& file,
                                                               Log& log, SqliteSettingsDef def) {
  std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(file, log, def));
  const std::string memoryOnly = "; settings are kept in memory only for this run";

  std::string why;
  OpenResult result = store->openDatabase(why);
  if (result == OpenResult::Corrupt) {
    // No checkpoint on close: the bad file is kept exactly as it was found.
    sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The connection must be closed before its files are renamed. This also leaves db_ null, which
    // makes the store memory-only if the move fails.
    store->closeDatabase();
    // Loading may have stopped at a damaged page, so the entries read up to then are not a full
    // set and are dropped.
    store->values_.clear();
    std::string moveError;
    const std::filesystem::path moved = store->moveAside(moveError);
    if (moved.empty()) {
      log.error("settings: " + quoted(file) + " is unreadable (" + why +
                ") and could not be moved aside (" + moveError + ")" + memoryOnly);
      return store;
    }
    log.error("settings: " + quoted(file) + " is unreadable (" + why + "); moved it to " +
              quoted(moved) + " and starting from defaults");
    result = store->openDatabase(why);
  }
  if (result != OpenResult::Ok) {
    store->closeDatabase();
    // Set only after every row was visited, so these values are complete even though a later step
    // failed, such as finding the file read-only.
    if (store->rowsLoaded_) {
      log.error("settings: cannot write " + quoted(file) + " (" + why + "); playing from its " +
                std::to_string(store->values_.size()) + " saved entries" + memoryOnly);
      return store;
    }
    store->values_.clear();
    log.error("settings: cannot use " + quoted(file) + " (" + why + ")" + memoryOnly);
    return store;
  }
  log.info("settings: " + std::to_string(store->values_.size()) + " entries from " + quoted(file));
  return store;
}

// Renames the database to the first free ".corrupt-N" name, with N from 1 to 9999, and its side
// files with it. An empty result means failure, with the reason in `why`.
std::filesystem::path SqliteSettingsStore::moveAside(std::string& why) {
  std::error_code ec;
  // Side files count as well: SQLite would take a stale -wal next to the new name for the journal
  // of the moved database.
  auto taken = [&](const std::filesystem::path& p) {
    return std::filesystem::exists(p, ec) || std::filesystem::exists(withSuffix(p, "-wal"), ec) ||
           std::filesystem::exists(withSuffix(p, "-shm"), ec);
  };
  std::filesystem::path moved;
  for (int n = 1; n < 10000 && moved.empty(); ++n) {
    const auto candidate = withSuffix(file_, ".corrupt-" + std::to_string(n));
    if (!taken(candidate)) moved = candidate;
  }
  if (moved.empty()) {
    why = "no free name";
    return {};
  }
  std::filesystem::rename(file_, moved, ec);
  if (ec) {
    why = ec.message();
    return {};
  }
  // A journal left behind would be replayed into the new file: it must go with its database.
  for (std::string_view side : {"-wal", "-shm"}) {
    const auto from = withSuffix(file_, side);
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, withSuffix(moved, side), ec);
    // The main file has already moved here. The empty result keeps the caller from creating a new
    // database beside the old journal.
    if (ec) {
      why = "moved the file to " + quoted(moved) + " but not its " + std::string(side) +
            " file: " + ec.message();
      return {};
    }
  }
  return moved;
}

SqliteSettingsStore::~SqliteSettingsStore() {
  commit();
  // A successful commit empties the queue, so what is still dirty was not written. A pending wipe
  // counts as one change: a wipe and three sets are reported as 4.
  if (db_ && dirty())
    log_->error("settings: the final commit to " + quoted(file_) + " failed; " +
                std::to_string(dirty_.size() + (wipePending_ ? 1 : 0)) +
                " unsaved changes are lost");
  closeDatabase();
}

std::string SqliteSettingsStore::notice() const {
  if (!db_) return "Progress cannot be saved on this device; it is kept until the game closes";
  if (failing_) return "Progress is not being saved right now; trying again";
  return {};
}

// Opens and checks the file, loads its rows, then prepares it for writing. On failure the
// connection may still be open, and the caller has to close it.
SqliteSettingsStore::OpenResult SqliteSettingsStore::openDatabase(std::string& why) {
  rowsLoaded_ = false;
  std::error_code ec;
  const auto folder = file_.parent_path();
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      why = "cannot create folder " + quoted(folder) + ": " + ec.message();
      return OpenResult::Failed;
    }
  }

  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite usually hands out a connection even when opening fails; it supplies the message here
  // and still needs closing.
  if (rc != SQLITE_OK) {
    why = describe(db_, rc);
    return OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // A file that cannot be written is still read: play goes on from its values, in memory only.
  const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;

  // Runs one statement; on failure says whether the file is damaged. `schemaStep`: SQL errors
  // here mean the existing table cannot be used as ours.
  auto failure = [&](int code, bool schemaStep) {
    why = describe(db_, code);
    return isCorruptCode(code) || (schemaStep && (code & 0xff) == SQLITE_ERROR)
               ? OpenResult::Corrupt
               : OpenResult::Failed;
  };

  // First column of the first row; returns SQLITE_ROW on success.
  auto firstText = [&](const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(stmt);
    if (code == SQLITE_ROW) {
      // The text belongs to the statement and is gone after finalize, so it is copied first.
      const auto* text = sqlite3_column_text(stmt, 0);
      out = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    return code;
  };

  // Reads only, until the file is known to be a usable store: a file that is not ours is moved
  // aside exactly as it was found. The first read of the header fails on a non-database.
  std::string text;
  rc = firstText("PRAGMA quick_check", text);
  if (rc != SQLITE_ROW) return failure(rc, false);
  if (text != "ok") {
    why = "integrity check: " + text;
    return OpenResult::Corrupt;
  }
  // A missing table is not damage: a newly created file has none, and the table is added further
  // down.
  rc = firstText("SELECT count(*) FROM sqlite_master WHERE name = 'settings'", text);
  if (rc != SQLITE_ROW) return failure(rc, false);
  const bool existing = text != "0";
  int code = SQLITE_OK;
  if (existing) {
    // Preparing also tests the table's shape without writing. A missing column, or a key column
    // without a unique constraint for the upsert, is an SQL error here and counts as Corrupt.
    if (!prepareStatements(why)) return failure(sqlite3_extended_errcode(db_), true);
    if (!loadRows(why, code)) return failure(code, true);
    rowsLoaded_ = true;
  }
  // Checked after loading, so that open() can keep the values of a read-only file.
  if (readOnly) {
    why = "the file cannot be written";
    return OpenResult::Failed;
  }

  rc = firstText("PRAGMA journal_mode=WAL", text);
  if (rc != SQLITE_ROW) return failure(rc, false);
  if (text != "wal")
    log_->error("settings: " + quoted(file_) + " stays in journal mode '" + text + "', not WAL");
  // In WAL mode this avoids a disk sync at each commit, which suits commits made on the frame. A
  // power cut can lose the latest commits but does not damage the database.
  rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(rc, false);
  // Statements that name the table can be prepared only once it exists, hence the second place for
  // this call.
  if (!existing) {
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(rc, false);
    if (!prepareStatements(why)) return failure(sqlite3_extended_errcode(db_), false);
  }
  return OpenResult::Ok;
}

// Compiles the statements once for reuse by every commit. If one fails, those before it stay
// prepared until closeDatabase() finalizes them.
bool SqliteSettingsStore::prepareStatements(std::string& why) {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commitTx_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, kUpsert},
      {&deleteRows_, "DELETE FROM settings"},
  };
  for (const auto& [stmt, sql] : statements) {
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) {
      why = describe(db_, rc);
      return false;
    }
  }
  return true;
}

// Bad rows are skipped and their keys remembered, so one bad entry does not cost the others. Only
// an error from SQLite itself fails the load, with `code` telling the caller which.
bool SqliteSettingsStore::loadRows(std::string& why, int& code) {
  sqlite3_stmt* stmt = nullptr;
  code = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &stmt, nullptr);
  if (code != SQLITE_OK) {
    why = describe(db_, code);
    return false;
  }
  int skipped = 0;
  auto skip = [&](const std::string& key, const std::string& reason) {
    unreadable_.insert(key);
    if (++skipped <= kMaxRowLogLines)
      log_->error("settings: skipped entry '" + key + "' in " + quoted(file_) + ": " + reason);
  };
  while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
    // SQLite allows NULL in a TEXT primary key, so the table definition does not rule this out.
    if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) {
      skip("", "the key is null");
      continue;
    }
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    const std::string_view type = typeText ? typeText : "";
    // Read before the value is fetched, because the reported type is undefined once SQLite has
    // converted a column.
    const int valueType = sqlite3_column_type(stmt, 2);
    if (type == "int") {
      // Fetched as 64 bits so that the range can be checked: 3000000000 is skipped, where a 32-bit
      // read would wrap it to -1294967296.
      const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      if (valueType != SQLITE_INTEGER) {
        skip(key, "int entry holds a non-integer value");
      } else if (v < std::numeric_limits<std::int32_t>::min() ||
                 v > std::numeric_limits<std::int32_t>::max()) {
        skip(key, "int entry " + std::to_string(v) + " is outside the 32-bit range");
      } else {
        values_[std::move(key)] = Entry{static_cast<std::int32_t>(v)};
      }
    } else if (type == "float") {
      // A float entry may hold an integer, so 5 loads as 5.0. A finite 1e39 is skipped because it
      // exceeds FLT_MAX, while infinity passes, as float can hold it.
      const double v = sqlite3_column_double(stmt, 2);
      if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) {
        skip(key, "float entry holds a non-number value");
      } else if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
        skip(key, "float entry " + std::to_string(v) + " is outside the float range");
      } else {
        values_[std::move(key)] = Entry{static_cast<float>(v)};
      }
    } else {
      skip(key, "unknown type '" + std::string(type) + "'");
    }
  }
  // The loop also ends on an error, which must be described before finalize and told apart from
  // the normal end.
  if (code != SQLITE_DONE) why = describe(db_, code);
  sqlite3_finalize(stmt);
  if (skipped > kMaxRowLogLines)
    log_->error("settings: skipped " + std::to_string(skipped) + " bad entries in " +
                quoted(file_) + " in all");
  return code == SQLITE_DONE;
}

// Statements go first, since sqlite3_close refuses to close a connection that still has some. Null
// pointers are harmless here, so a partly opened or already closed store can be passed through.
void SqliteSettingsStore::closeDatabase() {
  for (sqlite3_stmt** stmt : {&begin_, &commitTx_, &rollback_, &upsert_, &deleteRows_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// As in the memory store, an entry of the other type gives the default.
std::int32_t SqliteSettingsStore::getInt(std::string_view key, std::int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<std::int32_t>(&it->second.value);
  return v ? *v : def;
}

float SqliteSettingsStore::getFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<float>(&it->second.value);
  return v ? *v : def;
}

void SqliteSettingsStore::setInt(std::string_view key, std::int32_t value) { set(key, value); }

void SqliteSettingsStore::setFloat(std::string_view key, float value) {
  // SQLite stores NaN as NULL, which the table refuses: it would fail every later commit.
  if (std::isnan(value)) {
    log_->error("settings: refused NaN for float entry '" + std::string(key) + "'");
    return;
  }
  set(key, value);
}

void SqliteSettingsStore::set(std::string_view key, Value value) {
  // A new value replaces the unreadable row, so the key stops being reported as unreadable.
  if (auto bad = unreadable_.find(key); bad != unreadable_.end()) unreadable_.erase(bad);
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
  it->second.value = value;
  // The flag keeps each entry in the queue once: three sets between commits cause one upsert, with
  // the last value. The queue holds iterators into values_, so a queued entry must not be erased
  // on its own.
  if (db_ && !it->second.dirty) {
    it->second.dirty = true;
    dirty_.push_back(it);
  }
}

bool SqliteSettingsStore::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

bool SqliteSettingsStore::unreadable(std::string_view key) const {
  return unreadable_.find(key) != unreadable_.end();
}

void SqliteSettingsStore::deleteAll() {
  values_.clear();
  // The queued iterators point at entries that were just erased, so they must go too. The rows in
  // the file are deleted by the next commit.
  dirty_.clear();
  if (db_) wipePending_ = true;
}

std::map<std::string, SettingsStore::Value, std::less<>> SqliteSettingsStore::snapshot() const {
  std::map<std::string, Value, std::less<>> out;
  for (const auto& [key, entry] : values_) out.emplace_hint(out.end(), key, entry.value);
  return out;
}

void SqliteSettingsStore::commitIfDue(double now) {
  lastNow_ = now;
  // The first check only starts the interval: with 5 seconds and a first check at 100, a change is
  // written from 105 on. Without the restart test, a clock set back to 0 would hold up commits
  // until it caught up.
  if (!lastCommit_ || now < *lastCommit_) lastCommit_ = now;  // first check, or the clock restarted
  if (!lastCheckpoint_ || now < *lastCheckpoint_) lastCheckpoint_ = now;
  // The commit comes first, so a checkpoint due in the same frame can include it.
  if (dirty() && now - *lastCommit_ >= def_.commitInterval) commitDirty();
  if (walPending_ && now - *lastCheckpoint_ >= def_.checkpointInterval) checkpoint();
}

// Ignores both intervals, for moments when waiting for a later frame could be too late.
void SqliteSettingsStore::commit() {
  commitDirty();
  if (walPending_) checkpoint();
}

void SqliteSettingsStore::checkpoint() {
  // Noted before the attempt, so a busy or failed checkpoint waits a full interval instead of
  // being tried every frame.
  lastCheckpoint_ = lastNow_;
  if (!db_) return;
  int walFrames = 0, copied = 0;
  // Passive: never waits for another connection; what it cannot copy now waits for the next one.
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied);
  if ((rc & 0xff) == SQLITE_BUSY) return;  // another connection holds it: the next try copies
  if (rc != SQLITE_OK) {
    // Only the first failure in a row is logged; a success rearms the message.
    if (!checkpointFailing_)
      log_->error("settings: checkpoint of " + quoted(file_) + " failed (" + describe(db_, rc) +
                  "); the main file lags behind its -wal file until one succeeds");
    checkpointFailing_ = true;
    return;
  }
  checkpointFailing_ = false;
  // With 12 frames in the log and 8 copied, the rest stays pending. Outside WAL mode both counts
  // are -1, which clears the mark, as there is nothing to copy.
  if (copied >= walFrames) walPending_ = false;
}

void SqliteSettingsStore::commitDirty() {
  if (!db_ || !dirty()) return;
  // Set before writing, so after a failure commitIfDue() waits a full interval before it retries.
  lastCommit_ = lastNow_;
  std::string why;
  // A failure leaves the queue, the dirty flags and the pending wipe untouched, so the retry
  // writes the whole set again.
  if (!writeDirty(why)) {
    if (!failing_)
      log_->error("settings: commit to " + quoted(file_) + " failed (" + why + "); will retry");
    failing_ = true;
    return;
  }
  if (failing_) log_->info("settings: commit to " + quoted(file_) + " succeeded again");
  failing_ = false;
  walPending_ = true;
  for (auto it : dirty_) it->second.dirty = false;
  dirty_.clear();
  wipePending_ = false;
}

// Writes the wipe and all queued entries in one transaction, so the file gets all of them or none.
// The first failing step skips the rest.
bool SqliteSettingsStore::writeDirty(std::string& why) {
  auto run = [&](sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    // A statement must be reset before it can run again or be given new values.
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE) return true;
    why = describe(db_, rc);
    return false;
  };
  bool ok = run(begin_);
  // The wipe precedes the upserts, so entries set after deleteAll() survive it.
  if (ok && wipePending_) ok = run(deleteRows_);
  for (std::size_t i = 0; ok && i < dirty_.size(); ++i) {
    const auto& [key, entry] = *dirty_[i];
    // SQLITE_STATIC makes no copy: the key's buffer in values_ has to stay put until the statement
    // has run.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* v = std::get_if<std::int32_t>(&entry.value)) {
      sqlite3_bind_text(upsert_, 2, "int", 3, SQLITE_STATIC);
      sqlite3_bind_int(upsert_, 3, *v);
    } else {
      sqlite3_bind_text(upsert_, 2, "float", 5, SQLITE_STATIC);
      sqlite3_bind_double(upsert_, 3, static_cast<double>(std::get<float>(entry.value)));
    }
    ok = run(upsert_);
  }
  // Drops the pointers to key buffers, which may be freed before the next commit.
  sqlite3_clear_bindings(upsert_);
  if (ok) ok = run(commitTx_);
  // Autocommit is off only while a transaction is open. A failed BEGIN opened none, and some
  // errors roll back by themselves; one left open would make the next BEGIN fail.
  if (!ok && !sqlite3_get_autocommit(db_)) {
    sqlite3_step(rollback_);
    sqlite3_reset(rollback_);
  }
  return ok;
}

}  // namespace otlak
