#pragma once
// Saved settings kept in memory and committed to a SQLite file in the data folder.
//
// File: <data dir>/settings.db, one table
//   settings(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN ('int', 'float')), value NOT
//   NULL)
// so a save can be read and edited with the sqlite3 shell. WAL journal, synchronous=NORMAL: a
// killed process loses at most the writes since its last commit and never leaves a torn file.
//
// Reads and writes touch only memory (the whole table is read at open). Dirty keys go to disk in
// one transaction from commitIfDue() (end of frame, bounded by commitInterval), commit() (level
// change, pause, exit) and the destructor.
//
// Commits land in settings.db-wal; a passive checkpoint copies them into settings.db itself at
// every commit() and, during play, from commitIfDue() at least every checkpointInterval. So the
// main file alone (a lost or damaged -wal, a backup that copies only settings.db) is never more
// than that interval behind. SQLite's own auto-checkpoint (1000 pages) took a quarter of an hour
// of play at a page a second.
//
// Failures never stop play and never destroy a save:
//   - unreadable or corrupt file (not a database, corrupt pages, a settings table that cannot be
//     used): it is closed and moved aside with its -wal/-shm files to settings.db.corrupt-<N>
//     (kept, never deleted), an error names both paths, and the store starts empty on a new file;
//   - a row with a bad type or value: skipped with a log line, the rest loads; unreadable() names
//     it until the key is set again, so the owner of the key can write the value in use back;
//   - a database held by another process (busy/locked), a read-only file, a folder that cannot be
//     created or written, any other open failure: an error is logged and open() still returns a
//     store, which keeps values in memory only for this run (persistent() is false) and leaves the
//     file alone; whatever could be read from the file is kept, so play goes on from the save;
//   - a failed commit (disk full, busy, a table that refuses our rows): logged once, rolled back,
//     retried at every due commit and shown to the player (notice()) until one succeeds; a final
//     commit that fails (destructor) is logged with the number of changes lost.
// open() never returns null.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace otlak {

struct SqliteSettingsDef {
  // Seconds; commitIfDue commits dirty keys at most this often (< 0 reads as 0)
  double commitInterval = 0.25;
  // Seconds; commitIfDue copies the WAL into the main file at least this often
  double checkpointInterval = 30.0;
};

class SqliteSettingsStore : public SettingsStore {
 public:
  // The file's name in the data folder
  static constexpr std::string_view kFileName = "settings.db";

  // Opens (creating the file and its folder if needed) and reads every entry. `log` is not owned
  // and must outlive the store (or be replaced by setLog first). Never null; see the header note.
  static std::unique_ptr<SqliteSettingsStore> open(const std::filesystem::path& file, Log& log,
                                                   SqliteSettingsDef def = {});
  ~SqliteSettingsStore() override;  // commits what is dirty, then closes the file
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  // ---- entries (memory only, no SQL) ----
  std::int32_t getInt(std::string_view key, std::int32_t def) const override;
  float getFloat(std::string_view key, float def) const override;
  void setInt(std::string_view key, std::int32_t value) override;
  void setFloat(std::string_view key,
                float value) override;  // NaN cannot be stored: refused with an error
  bool hasKey(std::string_view key) const override;
  bool unreadable(std::string_view key) const override;
  void deleteAll() override;  // clears memory; the rows go at the next commit, later sets are kept
  std::map<std::string, Value, std::less<>> snapshot() const override;

  // ---- persistence ----
  // Commits when dirty and now - last commit >= commitInterval
  void commitIfDue(double now) override;
  void commit() override;  // commits now if anything is dirty, then checkpoints
  void checkpoint();       // passive: copies committed pages into the main file; logs failures
  bool persistent() const override { return db_ != nullptr; }  // false: memory only for this run
  std::string notice() const override;

  // ---- inspection ----
  const std::filesystem::path& file() const { return file_; }     // the path given to open()
  bool dirty() const { return wipePending_ || !dirty_.empty(); }  // something not yet on disk
  // Redirect later log lines (e.g. to the engine's log); not owned
  void setLog(Log& log) { log_ = &log; }

 private:
  struct Entry {
    Value value;
    bool dirty = false;
  };
  using Entries = std::map<std::string, Entry, std::less<>>;

  enum class OpenResult { Ok, Corrupt, Failed };

  SqliteSettingsStore(std::filesystem::path file, Log& log, SqliteSettingsDef def);
  OpenResult openDatabase(std::string& why);  // open, configure, check the schema, load rows
  void closeDatabase();
  // To the first free .corrupt-<N> with its -wal/-shm; empty on failure
  std::filesystem::path moveAside(std::string& why);
  bool prepareStatements(std::string& why);
  bool loadRows(std::string& why, int& code);
  void set(std::string_view key, Value value);
  bool writeDirty(std::string& why);
  void commitDirty();

  std::filesystem::path file_;
  Log* log_;
  SqliteSettingsDef def_;
  Entries values_;
  std::vector<Entries::iterator> dirty_;  // entries with dirty == true, each once
  bool wipePending_ = false;              // deleteAll since the last commit: delete every row first
  std::optional<double> lastCommit_;      // clock of the last commit (or of the first due check)
  std::optional<double> lastNow_;         // the latest clock seen by commitIfDue
  bool failing_ = false;                  // the last commit failed (log once per run of failures)
  std::optional<double> lastCheckpoint_;  // clock of the last checkpoint (or of the first check)
  bool walPending_ = false;               // commits since the last full checkpoint
  bool checkpointFailing_ = false;        // the last checkpoint failed (logged once)
  std::set<std::string, std::less<>> unreadable_;  // keys of rows skipped at open, not set since
  bool rowsLoaded_ = false;  // every row of the file was read (kept if it cannot be written)

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commitTx_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* deleteRows_ = nullptr;
};

}  // namespace otlak
