#pragma once
// The default backend: the project lives in one SQLite file (SqliteStore) under the data folder, and
// every connection runs the project's rules (CloudService) over it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/cloud/password.h"
#include "platform/cloud/service.h"

namespace arbook::cloud {

struct EmbeddedBackendConfig {
    std::filesystem::path file;
    HashCost hashCost = HashCost::Interactive;
    std::function<std::int64_t()> nowMs;  // empty: the system clock
};

std::shared_ptr<Backend> MakeEmbeddedBackend(EmbeddedBackendConfig config);

}  // namespace arbook::cloud
