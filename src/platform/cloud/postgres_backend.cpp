/*
 * Wires a store factory and service settings into a StoreBackend; each factory run opens a new
 * PostgresStore with App access, which rejects roles that bypass row-level security.
 */
#include "platform/cloud/postgres_backend.h"

#include "platform/cloud/cloud_service.h"

namespace arbook::cloud {

std::shared_ptr<Backend> MakePostgresBackend(PostgresBackendConfig config) {
    return std::make_shared<StoreBackend>(
        [connection = std::move(config.connection)] {
            return std::make_unique<PostgresStore>(connection, PostgresAccess::App);
        },
        ServiceConfig{config.hashCost, std::move(config.nowMs)}, /*remote=*/true);
}

}  // namespace arbook::cloud
