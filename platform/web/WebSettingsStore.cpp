#include "platform/web/WebSettingsStore.h"

#include <utility>

namespace otlak::platform {

WebSettingsStore::WebSettingsStore(std::unique_ptr<SqliteSettingsStore> inner,
                                   bool storageAvailable, SyncFn sync)
    : inner_(std::move(inner)), storageAvailable_(storageAvailable), sync_(std::move(sync)) {}

WebSettingsStore::~WebSettingsStore() { commit(); }

void WebSettingsStore::commitIfDue(double now) {
  const bool wasDirty = inner_->dirty();
  inner_->commitIfDue(now);
  afterCommit(wasDirty);
}

void WebSettingsStore::commit() {
  const bool wasDirty = inner_->dirty();
  inner_->commit();
  afterCommit(wasDirty);
}

void WebSettingsStore::afterCommit(bool wasDirty) {
  // Only a commit that reached the file is worth copying; a failed one is retried by the store.
  if (!wasDirty || inner_->dirty() || !persistent() || !sync_) return;
  ++syncRequests_;
  sync_();
}

}  // namespace otlak::platform
