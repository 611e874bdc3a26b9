/*
 * Gives StoreBackend a factory that makes a new SqliteStore on the same file at each call, so no
 * store object is handed out twice.
 */
#include "platform/cloud/embedded_backend.h"

#include "platform/cloud/cloud_service.h"
#include "platform/cloud/sqlite_store.h"

namespace arbook::cloud {

std::shared_ptr<Backend> MakeEmbeddedBackend(EmbeddedBackendConfig config) {
    return std::make_shared<StoreBackend>([file = config.file] { return std::make_unique<SqliteStore>(file); },
                                          ServiceConfig{config.hashCost, std::move(config.nowMs)}, /*remote=*/false);
}

}  // namespace arbook::cloud
