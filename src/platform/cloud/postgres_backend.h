#pragma once
// The server backend: the project lives in a PostgreSQL database (PostgresStore), and every
// connection runs the project's rules (CloudService) over it, as the app's database role.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/cloud/password.h"
#include "platform/cloud/postgres_store.h"
#include "platform/cloud/service.h"

namespace arbook::cloud {

struct PostgresBackendConfig {
    PostgresConnection connection;
    HashCost hashCost = HashCost::Interactive;
    // Empty: the system clock. Sign-in blocks run on the database's own clock, whatever this says.
    std::function<std::int64_t()> nowMs;
};

std::shared_ptr<Backend> MakePostgresBackend(PostgresBackendConfig config);

}  // namespace arbook::cloud
