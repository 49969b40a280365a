#pragma once
// Helpers for the settings tests: a plain SQLite connection that looks at the file the way the
// sqlite3 shell would.

#include <sqlite3.h>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace otlak::test::settings {

// A raw connection; throws on SQL errors so tests read as plain statements.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error("cannot open " + file.string());
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  int tryExec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }
  void exec(const std::string& sql) {
    if (tryExec(sql) != SQLITE_OK) throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
  // First column of the first row as text; nullopt when there is no row.
  std::optional<std::string> text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    std::optional<std::string> out;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(stmt, 0);
      out = t ? reinterpret_cast<const char*>(t) : "NULL";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    return out;
  }
  std::string valueOf(const std::string& key) {  // "<type> <value>" or "missing"
    auto row = text("SELECT type || ' ' || value FROM settings WHERE key = '" + key + "'");
    return row.value_or("missing");
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace otlak::test::settings
