/*
 * Exercises the SQLite settings store against real files in a temporary folder: typed values,
 * commit and checkpoint timing, and what happens when the file is damaged, locked or refuses
 * writes. A typical test writes through one store, lets it go out of scope so that its destructor
 * commits, then opens a second store on the same path to stand for a restart. Where the bytes on
 * disk matter, a separate RawDb connection reads or edits the file, so it sees only what has been
 * committed. Failures are observed through the fixture's log, the store's persistent() and dirty()
 * state, and its notice.
 */
#include "engine/settings/SqliteSettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/TestSupport.h"
#include "tests/engine/settings/SettingsTestSupport.h"

namespace otlak {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
using test::settings::RawDb;

class SqliteSettingsStoreTest : public ::testing::Test {
 protected:
  SqliteSettingsStoreTest() { log.setEcho(false); }

  // Opens a new store on the same file with each call. In a restart test the earlier store must be
  // gone first, since its destructor is what writes changes not yet committed. As a temporary,
  // open()->setInt(...) is committed by the end of the statement.
  std::unique_ptr<SqliteSettingsStore> open(SqliteSettingsDef def = {}) {
    return SqliteSettingsStore::open(file, log, def);
  }
  // Matches a fragment anywhere in a recorded error, so tests depend on the key, path or phrase
  // and not on the full wording.
  bool logHasError(const std::string& fragment) const {
    for (const auto& e : log.errors())
      if (e.find(fragment) != std::string::npos) return true;
    return false;
  }

  // Must stay declared before file, whose initializer uses it; members are initialized in
  // declaration order.
  TempDir dir;
  std::filesystem::path file = dir / "settings.db";
  Log log;
};

TEST_F(SqliteSettingsStoreTest, IntAndFloatEntriesStayDistinctAcrossRestart) {
  {
    auto store = open();
    ASSERT_TRUE(store->persistent());
    store->setInt("level", 3);
    store->setFloat("volume", 0.75f);
    store->setInt("changes", 1);
    store->setFloat("changes", 9.5f);  // a later set of the other type replaces the entry
  }
  auto store = open();
  EXPECT_EQ(store->getInt("level", -1), 3);
  // A get of the other type does not convert: level holds an int, so getFloat returns the default
  // passed in.
  EXPECT_EQ(store->getFloat("level", -1.f), -1.f);
  EXPECT_EQ(store->getFloat("volume", -1.f), 0.75f);
  EXPECT_EQ(store->getInt("volume", -1), -1);
  EXPECT_EQ(store->getFloat("changes", -1.f), 9.5f);
  EXPECT_EQ(store->getInt("changes", -1), -1);
  EXPECT_EQ(store->getInt("missing", 42), 42);
  EXPECT_EQ(store->getFloat("missing", 4.5f), 4.5f);
  EXPECT_TRUE(store->hasKey("level"));
  EXPECT_FALSE(store->hasKey("missing"));
  EXPECT_EQ(log.errorCount(), 0u);
}

TEST_F(SqliteSettingsStoreTest, EveryKeyAndValueSurvivesARestartExactly) {
  // Keys come from outside: quotes, SQL, bytes that are not ASCII, an embedded NUL, empty.
  const std::vector<std::string> keys = {
      "Money", "it's", "'; DROP TABLE settings; --", "çayır ağıl", std::string("nul\0inside", 10),
      ""};
  const std::vector<float> floats = {0.f,
                                     -0.f,
                                     0.1f,
                                     -1e-40f /* subnormal */,
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::infinity()};
  std::map<std::string, SettingsStore::Value, std::less<>> written;
  {
    auto store = open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Alternates between the two ends of the 32-bit range, so a narrowing or sign error in
      // either direction shows.
      const std::int32_t v = i % 2 ? std::numeric_limits<std::int32_t>::min()
                                   : std::numeric_limits<std::int32_t>::max();
      store->setInt(keys[i], v);
      written[keys[i]] = v;
    }
    for (std::size_t i = 0; i < floats.size(); ++i) {
      store->setFloat("f" + std::to_string(i), floats[i]);
      written["f" + std::to_string(i)] = floats[i];
    }
  }  // no explicit commit: the destructor commits
  auto store = open();
  const auto read = store->snapshot();
  // Equal sizes, together with finding each written key below, rule out merged and extra entries:
  // 6 keys plus 7 floats make 13.
  ASSERT_EQ(read.size(), written.size());
  for (const auto& [key, value] : written) {
    ASSERT_TRUE(read.count(key)) << key;
    EXPECT_EQ(read.at(key).index(), value.index()) << key;
    if (const auto* f = std::get_if<float>(&value)) {
      const float back = std::get<float>(read.at(key));
      // -0.f == 0.f is true, so the value comparison alone would miss a lost sign.
      EXPECT_EQ(std::signbit(back), std::signbit(*f)) << key;
      EXPECT_EQ(back, *f) << key;
    } else {
      EXPECT_EQ(read.at(key), value) << key;
    }
  }
  // One of the keys contains DROP TABLE settings; the table still being there shows that keys are
  // not run as SQL.
  EXPECT_EQ(RawDb(file).text("SELECT count(*) FROM sqlite_master WHERE name = 'settings'"), "1");
}

TEST_F(SqliteSettingsStoreTest, DeleteAllWipesTheFileAndKeepsLaterSets) {
  {
    auto store = open();
    store->setInt("Level", 2);
    store->setFloat("Speed", 1.5f);
    store->commit();
    // Both entries are already committed, so the wipe has to remove rows from the file and not
    // just forget pending changes.
    store->deleteAll();
    EXPECT_FALSE(store->hasKey("Level"));
    store->setInt("Tutorial", 1);  // set after the wipe: must be written
  }
  {
    auto store = open();
    EXPECT_EQ(store->getInt("Level", 1), 1);
    EXPECT_EQ(store->getFloat("Speed", 1.f), 1.f);
    EXPECT_EQ(store->getInt("Tutorial", 0), 1);
    // Nothing is set after this wipe, so closing the store must write the deletion by itself.
    store->deleteAll();
  }
  auto store = open();
  EXPECT_TRUE(store->snapshot().empty());
}

TEST_F(SqliteSettingsStoreTest, CommitsFollowTheSchedule) {
  auto store = open(SqliteSettingsDef{.commitInterval = 0.25});
  RawDb raw(file);

  // Gives the schedule its starting time. With an interval of 0.25, the call at 10.1 is too early,
  // while 10.25 is exactly one interval later and already counts as due.
  store->commitIfDue(10.0);  // first frame
  store->setInt("Money", 5);
  store->commitIfDue(10.1);
  EXPECT_EQ(raw.valueOf("Money"), "missing");
  EXPECT_TRUE(store->dirty());
  store->commitIfDue(10.25);
  EXPECT_EQ(raw.valueOf("Money"), "int 5");
  EXPECT_FALSE(store->dirty());

  store->setInt("Money", 6);
  store->commitIfDue(10.3);  // too soon after the last commit
  EXPECT_EQ(raw.valueOf("Money"), "int 5");
  store->commit();  // e.g. a level change: at once
  EXPECT_EQ(raw.valueOf("Money"), "int 6");

  // The interval counts from the commit above (at 10.3), not from the one before.
  store->setFloat("Speed", 2.5f);
  // Only 0.2 s after 10.3, so not due; counted from the commit at 10.25 it would be exactly 0.25 s
  // and would be written. 10.56 is 0.26 s after 10.3.
  store->commitIfDue(10.5);
  EXPECT_EQ(raw.valueOf("Speed"), "missing");
  store->commitIfDue(10.56);
  EXPECT_EQ(raw.valueOf("Speed"), "float 2.5");
}

// What settings.db alone holds, as a backup that copies only it (or a lost -wal) would keep.
std::string mainFileValue(const std::filesystem::path& file, const std::string& key) {
  // The copy leaves the -wal file behind, so a value that is committed but not yet checkpointed
  // reads as "missing" or as its older value. The connection is a temporary and closes before the
  // folder goes away.
  TempDir copy;
  std::filesystem::copy_file(file, copy / "settings.db");
  return RawDb(copy / "settings.db").valueOf(key);
}

TEST_F(SqliteSettingsStoreTest, TheMainFileIsNeverMoreThanTheCheckpointIntervalBehind) {
  auto store = open(SqliteSettingsDef{.commitInterval = 0.25, .checkpointInterval = 30.0});
  store->commitIfDue(0.0);
  store->setInt("Level", 1);
  store->commit();  // the level load: committed and checkpointed at once
  EXPECT_EQ(mainFileValue(file, "Level"), "int 1");

  store->setInt("Money", 5);
  store->commitIfDue(1.0);
  // SQLite checkpoints when the last connection closes, so this short-lived connection leaves the
  // main file as it is only while the store holds its own open.
  EXPECT_EQ(RawDb(file).valueOf("Money"), "int 5");  // committed, in the -wal file
  store->commitIfDue(29.9);
  EXPECT_EQ(mainFileValue(file, "Money"), "missing");
  store->commitIfDue(30.0);  // 30 s since the last checkpoint
  EXPECT_EQ(mainFileValue(file, "Money"), "int 5");

  store->setInt("Money", 6);
  // Due for a commit but only 1 s after the checkpoint at 30.0, so the 6 reaches the -wal file and
  // the main file keeps 5.
  store->commitIfDue(31.0);
  EXPECT_EQ(mainFileValue(file, "Money"), "int 5");
  store->commit();  // a pause or a level change
  EXPECT_EQ(mainFileValue(file, "Money"), "int 6");
}

// Our own on/off keys read by value whatever the row's number type; a row that cannot be read is
// logged once and written back with the value in use, so the next start is clean.
TEST_F(SqliteSettingsStoreTest, SwitchRowsReadByValueAndUnreadableOnesAreRewritten) {
  // The temporary store creates the table and commits at the end of this statement, before the raw
  // INSERT needs it.
  open()->setInt("Money", 1);
  RawDb(file).exec(
      "INSERT INTO settings VALUES ('SoundOn', 'float', 0.0), ('VibrationOn', 'float', 1.0),"
      "('HintGather', 'int', 0), ('HintDrag', 'int', 'abc'), ('HintFeed', 'float', 'x')");
  {
    auto store = open();
    const std::size_t errors = log.errorCount();
    // One error each for HintDrag ('abc') and HintFeed ('x'). The count is compared again after
    // the reads, which must not log the same rows a second time.
    EXPECT_EQ(errors, 2u);
    EXPECT_FALSE(store->getSwitch("SoundOn", true));
    EXPECT_TRUE(store->getSwitch("VibrationOn", false));
    EXPECT_FALSE(store->getSwitch("HintGather", true));
    EXPECT_TRUE(store->getSwitch("HintShop", true));  // missing: the default
    // An unreadable row yields the default passed in, and that value is what gets written back:
    // false becomes int 0 here, and true becomes int 1 for HintFeed.
    EXPECT_FALSE(store->getSwitch("HintDrag", false));
    EXPECT_TRUE(store->getSwitch("HintFeed", true));
    EXPECT_TRUE(store->getSwitch("HintFeed", false));  // rewritten: now read as stored
    EXPECT_EQ(log.errorCount(), errors);
  }
  RawDb raw(file);
  EXPECT_EQ(raw.valueOf("HintDrag"), "int 0");
  EXPECT_EQ(raw.valueOf("HintFeed"), "int 1");
  EXPECT_EQ(raw.valueOf("SoundOn"), "float 0.0");  // a readable row is left as it is
  // A fresh log counts only the errors of this reopening, apart from the two above.
  Log again;
  again.setEcho(false);
  SqliteSettingsStore::open(file, again);
  EXPECT_EQ(again.errorCount(), 0u);
}

TEST_F(SqliteSettingsStoreTest, TheFileIsPlainSqlInTheDocumentedSchema) {
  {
    auto store = open();
    store->setInt("Level", 2);
    store->setFloat("Speed", 1.5f);
    store->commit();
    RawDb raw(file);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
    // Each column reads as name:type:notnull:pk. The value column has no declared type, so SQLite
    // applies no conversion and keeps integers as integer and floats as real, which the typeof
    // checks below rely on.
    EXPECT_EQ(
        raw.text("SELECT group_concat(name || ':' || type || ':' || \"notnull\" || ':' || pk, ' ') "
                 "FROM pragma_table_info('settings')"),
        "key:TEXT:0:1 type:TEXT:1:0 value::1:0");
    EXPECT_EQ(raw.text("SELECT type || ' ' || typeof(value) || ' ' || value FROM settings WHERE "
                       "key = 'Level'"),
              "int integer 2");
    EXPECT_EQ(raw.text("SELECT type || ' ' || typeof(value) || ' ' || value FROM settings WHERE "
                       "key = 'Speed'"),
              "float real 1.5");
    // tryExec returns the result code where exec would throw, so the refusal can be checked.
    EXPECT_NE(raw.tryExec("INSERT INTO settings VALUES('x', 'string', 1)"),
              SQLITE_OK);  // the CHECK holds
  }
  // Edits made with the sqlite3 shell are read back.
  RawDb(file).exec(
      "UPDATE settings SET value = 7 WHERE key = 'Level';"
      "INSERT INTO settings VALUES('Volume', 'float', 1)");
  auto store = open();
  EXPECT_EQ(store->getInt("Level", 0), 7);
  // The row was inserted with the integer 1 under type 'float'; a whole number is accepted for a
  // float entry.
  EXPECT_EQ(store->getFloat("Volume", 0.f), 1.f);
}

TEST_F(SqliteSettingsStoreTest, BadRowsAreSkippedAndTheRestLoads) {
  open()->setInt("Good", 1);
  // Each row fails in its own way: 4294967296 is 2^32 and would become 0 if cut to 32 bits, and
  // 1e300 is beyond the largest float. The NULL key can be inserted because SQLite lets a TEXT
  // primary key be NULL unless NOT NULL is declared.
  RawDb(file).exec(
      "INSERT INTO settings VALUES"
      "('IntText', 'int', 'abc'), ('IntReal', 'int', 2.5), ('IntTooBig', 'int', 4294967296),"
      "('FloatText', 'float', 'x'), ('FloatHuge', 'float', 1e300), ('FloatInt', 'float', 3),"
      "('IntBlob', 'int', x'00ff'), (NULL, 'int', 5)");
  auto store = open();
  EXPECT_TRUE(store->persistent());
  const auto entries = store->snapshot();
  // Only Good and FloatInt remain of the nine rows.
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(store->getInt("Good", 0), 1);
  EXPECT_EQ(store->getFloat("FloatInt", 0.f), 3.f);
  for (const char* key : {"IntText", "IntReal", "IntTooBig", "FloatText", "FloatHuge", "IntBlob"})
    EXPECT_TRUE(logHasError(std::string("'") + key + "'")) << key;
  // Single bad rows do not make the file unusable, so it must stay in place and not be moved
  // aside.
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.db.corrupt-1"));
}

// Files that cannot be used as a settings store: each is moved aside intact and play starts empty.
struct UnusableFile {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};
// Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its name
// and not as raw bytes.
void PrintTo(const UnusableFile& f, std::ostream* os) { *os << f.name; }

class SqliteSettingsUnusableFileTest : public SqliteSettingsStoreTest,
                                       public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(SqliteSettingsUnusableFileTest, IsMovedAsideKeptAndPlayStartsFromDefaults) {
  GetParam().make(file);
  const std::string before = readFile(file);
  // An empty file would make the later comparison with the moved file meaningless, so the case
  // must have written something.
  ASSERT_FALSE(before.empty());
  {
    auto store = open();
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(store->snapshot().empty());
    EXPECT_EQ(store->getInt("Level", 1), 1);
    store->setInt("Level", 2);
  }
  const auto moved = dir / "settings.db.corrupt-1";
  ASSERT_TRUE(std::filesystem::exists(moved));
  // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
  EXPECT_TRUE(readFile(moved) == before) << "the moved file was changed";
  EXPECT_TRUE(logHasError(file.string())) << ::testing::PrintToString(log.errors());
  EXPECT_TRUE(logHasError(moved.string()));

  // The new file works, and it is a clean database.
  auto store = open();
  EXPECT_EQ(store->getInt("Level", 1), 2);
  EXPECT_EQ(RawDb(file).text("PRAGMA integrity_check"), "ok");
}

// Fills a file large enough for the page damage case, which needs more than 12288 bytes. The store
// is destroyed on return, so its rows are committed before the caller reads the file.
void makeStoreWithManyRows(const std::filesystem::path& file) {
  Log quiet;
  quiet.setEcho(false);
  auto store = SqliteSettingsStore::open(file, quiet);
  for (int i = 0; i < 400; ++i)
    store->setInt("a-rather-long-key-so-the-table-spans-pages-" + std::to_string(i), i);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqliteSettingsUnusableFileTest,
    ::testing::Values(
        UnusableFile{"Garbage",
                     [](const std::filesystem::path& f) {
                       std::string bytes;
                       // Since 131 is odd, the sequence runs through all 256 byte values before
                       // repeating: 7, 138, 13 and so on. The content is the same on every run and
                       // does not begin with the SQLite header.
                       for (int i = 0; i < 5000; ++i)
                         bytes.push_back(static_cast<char>((i * 131 + 7) % 256));
                       writeFile(f, bytes);
                     }},
        UnusableFile{"ShortText",
                     [](const std::filesystem::path& f) { writeFile(f, "not a database\n"); }},
        UnusableFile{"CorruptPages",
                     [](const std::filesystem::path& f) {
                       makeStoreWithManyRows(f);
                       std::string bytes = readFile(f);
                       // Keeps the loop below within the string. A failed ASSERT returns from this
                       // lambda only, not from the test.
                       ASSERT_GT(bytes.size(), 3 * 4096u);
                       // Overwrites bytes 4196 to 12287 and leaves the first 4096 intact, so the
                       // file still has a valid SQLite header and the damage lies further in.
                       for (std::size_t i = 4096 + 100; i < 3 * 4096; ++i)
                         bytes[i] = static_cast<char>(0xA5);
                       writeFile(f, bytes);
                     }},
        UnusableFile{"TableWithoutValueColumn",
                     [](const std::filesystem::path& f) {
                       RawDb(f).exec("CREATE TABLE settings(key TEXT PRIMARY KEY, type TEXT)");
                     }},
        UnusableFile{"KeyNotUnique",
                     [](const std::filesystem::path& f) {
                       // Without a primary key the same key can appear twice, here with 3 and 4,
                       // so there is no single value to load.
                       RawDb(f).exec(
                           "CREATE TABLE settings(key TEXT, type TEXT, value);"
                           "INSERT INTO settings VALUES('Level', 'int', 3), ('Level', 'int', 4)");
                     }},
        UnusableFile{
            "SettingsIsAView",
            [](const std::filesystem::path& f) {
              // Selecting from the view gives the expected columns, but SQLite refuses plain
              // inserts into a view.
              RawDb(f).exec(
                  "CREATE VIEW settings AS SELECT 'Level' AS key, 'int' AS type, 3 AS value");
            }}),
    test::ByName());

TEST_F(SqliteSettingsStoreTest, ASecondBadFileDoesNotReplaceTheFirstAndJournalsMoveWithTheirFile) {
  writeFile(file, std::string(2048, 'x'));
  // The journal belongs to the bad file. It has to move along with it, or it would lie beside the
  // new database under the name SQLite uses for that one's own journal.
  writeFile(dir / "settings.db-wal", std::string(1000, 'w'));
  open()->setInt("Level", 2);
  writeFile(file, std::string(2048, 'y'));
  // The name ending in corrupt-1 is taken by now, so this file has to get the next number.
  open();
  EXPECT_TRUE(readFile(dir / "settings.db.corrupt-1") == std::string(2048, 'x'));
  EXPECT_TRUE(readFile(dir / "settings.db.corrupt-1-wal") == std::string(1000, 'w'));
  EXPECT_TRUE(readFile(dir / "settings.db.corrupt-2") == std::string(2048, 'y'));
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.db.corrupt-3"));
}

TEST_F(SqliteSettingsStoreTest, ABusyDatabaseIsLeftAloneAndPlayGoesOnInMemory) {
  open()->setInt("Level", 3);
  {
    RawDb holder(file);  // another process holding the file for itself
    // The update to 4 stays uncommitted until the COMMIT below, so the store meets a locked file,
    // not a damaged one.
    holder.exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE settings SET value = 4");
    auto store = open();
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(logHasError(file.string()));
    EXPECT_TRUE(logHasError("memory only"));
    store->setInt("Level", 9);
    EXPECT_EQ(store->getInt("Level", 0), 9);
    store->commit();
    holder.exec("COMMIT");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.db.corrupt-1"));
  // The 4 is the holder's value. The 9 was set in a memory-only store and must not reach the file,
  // even when that store is destroyed.
  EXPECT_EQ(open()->getInt("Level", 0), 4);
}

TEST_F(SqliteSettingsStoreTest, AFailedCommitIsRetriedAndNothingIsLost) {
  auto store = open();
  store->setInt("Money", 10);
  {
    RawDb writer(file);  // another writer holds the write lock past the busy timeout
    // BEGIN IMMEDIATE takes the write lock at once, without any write, so the store's commit
    // cannot get it.
    writer.exec("BEGIN IMMEDIATE");
    store->commit();
    EXPECT_TRUE(store->dirty());
    EXPECT_TRUE(logHasError("commit"));
    writer.exec("ROLLBACK");
  }
  // Adds a second change on top of the failed one; the next commit has to write both.
  store->setFloat("Speed", 2.f);
  store->commit();
  EXPECT_FALSE(store->dirty());
  RawDb raw(file);
  EXPECT_EQ(raw.valueOf("Money"), "int 10");
  EXPECT_EQ(raw.valueOf("Speed"), "float 2.0");
}

TEST_F(SqliteSettingsStoreTest, AFolderThatCannotBeCreatedGivesAMemoryOnlyStore) {
  // A regular file sits where a parent folder is needed, so creating the path fails. open must
  // still return a usable store.
  writeFile(dir / "blocker", "a file where a folder should be");
  auto store = SqliteSettingsStore::open(dir / "blocker" / "otlak" / "settings.db", log);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->persistent());
  EXPECT_TRUE(logHasError((dir / "blocker").string()));
  store->setInt("Level", 2);
  store->commitIfDue(100.0);
  store->commit();
  EXPECT_EQ(store->getInt("Level", 0), 2);
}

TEST_F(SqliteSettingsStoreTest, NanIsRefusedSoLaterCommitsStillWork) {
  {
    auto store = open();
    store->setFloat("Speed", 1.5f);
    // SQLite stores a NaN as NULL, which the NOT NULL value column would reject, and the whole
    // commit with it. The set is therefore refused and the earlier 1.5 stays.
    store->setFloat("Speed", std::nanf(""));
    store->setInt("Level", 2);
    EXPECT_EQ(store->getFloat("Speed", 0.f), 1.5f);
    EXPECT_TRUE(logHasError("'Speed'"));
    store->commit();
    EXPECT_FALSE(store->dirty());
  }
  auto store = open();
  EXPECT_EQ(store->getFloat("Speed", 0.f), 1.5f);
  EXPECT_EQ(store->getInt("Level", 0), 2);
}

// Saves that can be read but not written: play goes on from their values, the player is told, and
// commits keep being retried; nothing is ever taken from the defaults while the file was readable.
TEST_F(SqliteSettingsStoreTest, SavesThatReadButCannotBeWrittenKeepTheirValues) {
  struct Case {
    const char* name;
    const char* sql;       // run on the saved file before the store opens it
    bool holdLock;         // the statement's connection stays open (another process)
    bool opensPersistent;  // false: memory only from the start
  };
  // All three files can be read. The triggers abort every insert and update, the owner column has
  // no default so a row without it is rejected, and BEGIN IMMEDIATE shuts out other writers but
  // not readers.
  const Case cases[] = {
      {"trigger refusing writes",
       "CREATE TRIGGER no_ins BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'frozen'); END;"
       "CREATE TRIGGER no_upd BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'frozen'); END;",
       false, true},
      {"extra NOT NULL column",
       "ALTER TABLE settings RENAME TO old; CREATE TABLE settings(key TEXT PRIMARY KEY, type TEXT "
       "NOT NULL, "
       "value NOT NULL, owner TEXT NOT NULL); INSERT INTO settings SELECT key, type, value, 'x' "
       "FROM old; DROP TABLE old;",
       false, true},
      {"locked by another process", "PRAGMA journal_mode = DELETE; BEGIN IMMEDIATE;", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from nothing, and clearing the log keeps the exact error count below per
    // case.
    std::filesystem::remove_all(dir.path());
    log.clear();
    {
      auto first = open();
      first->setInt("Level", 2);
      first->setFloat("Otsayisi", 12.5f);
    }
    auto other = std::make_unique<RawDb>(file);
    other->exec(c.sql);
    // Closes the connection for cases that only alter the file; otherwise it lives to the end of
    // the iteration and keeps its lock.
    if (!c.holdLock) other.reset();
    {
      // With an interval of 0, each commitIfDue in the loop below is another attempt, so the
      // single logged error covers repeated failures.
      auto store = open(SqliteSettingsDef{0.0});
      EXPECT_EQ(store->getInt("Level", 1), 2);
      EXPECT_EQ(store->getFloat("Otsayisi", 0.0f), 12.5f);
      EXPECT_EQ(store->persistent(), c.opensPersistent);
      if (!c.opensPersistent) {
        EXPECT_TRUE(logHasError("playing from its 2 saved entries"));
        EXPECT_NE(store->notice().find("cannot be saved"), std::string::npos);
        // Also skips the checks after this block, which concern a store that opened as persistent.
        continue;
      }
      EXPECT_EQ(store->notice(), "");
      store->setInt("Money", 5);
      for (int i = 0; i < 5; ++i) store->commitIfDue(i);
      EXPECT_TRUE(store->dirty());
      EXPECT_EQ(log.errorCount(), 1u) << "the failure is logged once, not per retry";
      EXPECT_NE(store->notice().find("not being saved"), std::string::npos);
    }
    // Closing the store made one last attempt, which was refused too. Only Money was pending,
    // since Level and Otsayisi were already in the file, hence 1 lost change.
    EXPECT_TRUE(logHasError("the final commit")) << "the exit commit's failure is logged";
    EXPECT_TRUE(logHasError("1 unsaved changes are lost"));
  }
}

}  // namespace
}  // namespace otlak
