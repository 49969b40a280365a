#pragma once
// Saved settings in the browser: the desktop's SQLite store on a file in Emscripten's IDBFS folder
// (IndexedDB underneath), with the same commit schedule (commitIfDue at the end of each frame,
// commit at a level change, pause and exit). Each commit that wrote something asks the page to copy
// the folder to IndexedDB (`syncfs`); the page coalesces overlapping requests.
//
// When the page has no usable IndexedDB (private mode, storage refused) the store still works for
// the run but persistent() is false, so the page can say that progress will not be kept.

#include <functional>
#include <memory>

#include "engine/settings/SettingsStore.h"
#include "engine/settings/SqliteSettingsStore.h"

namespace otlak::platform {

class WebSettingsStore : public SettingsStore {
 public:
  using SyncFn = std::function<void()>;  // copies the store's folder to IndexedDB (asynchronously)

  // `inner`: the SQLite store on the IDBFS folder (owned, not null). `storageAvailable`: the folder
  // was loaded from IndexedDB and can be written back. `sync` runs after each commit that wrote.
  WebSettingsStore(std::unique_ptr<SqliteSettingsStore> inner, bool storageAvailable, SyncFn sync);
  ~WebSettingsStore() override;  // commits what is dirty (and asks for a sync)

  // ---- entries: the SQLite store's ----
  std::int32_t getInt(std::string_view key, std::int32_t def) const override {
    return inner_->getInt(key, def);
  }
  float getFloat(std::string_view key, float def) const override {
    return inner_->getFloat(key, def);
  }
  void setInt(std::string_view key, std::int32_t value) override { inner_->setInt(key, value); }
  void setFloat(std::string_view key, float value) override { inner_->setFloat(key, value); }
  bool hasKey(std::string_view key) const override { return inner_->hasKey(key); }
  bool unreadable(std::string_view key) const override { return inner_->unreadable(key); }
  void deleteAll() override { inner_->deleteAll(); }
  std::map<std::string, Value, std::less<>> snapshot() const override { return inner_->snapshot(); }

  // ---- persistence ----
  void commitIfDue(double now) override;
  void commit() override;
  bool persistent() const override { return storageAvailable_ && inner_->persistent(); }

  SqliteSettingsStore& inner() { return *inner_; }
  long long syncRequests() const { return syncRequests_; }  // commits that asked for a sync
  bool unsaved() const { return inner_->dirty(); }          // a change not yet committed

 private:
  void afterCommit(bool wasDirty);

  std::unique_ptr<SqliteSettingsStore> inner_;
  bool storageAvailable_;
  SyncFn sync_;
  long long syncRequests_ = 0;
};

}  // namespace otlak::platform
