#include "platform/cloud/postgres_backend.h"

#include "platform/cloud/cloud_service.h"

namespace arbook::cloud {
namespace {

class PostgresBackend : public Backend {
public:
    explicit PostgresBackend(PostgresBackendConfig config) : config_(std::move(config)) {}

    std::unique_ptr<Service> Connect(const AppOptions& options) override {
        return std::make_unique<CloudService>(std::make_unique<PostgresStore>(config_.connection, PostgresAccess::App),
                                              options, ServiceConfig{config_.hashCost, config_.nowMs});
    }
    bool Remote() const override { return true; }

private:
    PostgresBackendConfig config_;
};

}  // namespace

std::shared_ptr<Backend> MakePostgresBackend(PostgresBackendConfig config) {
    return std::make_shared<PostgresBackend>(std::move(config));
}

}  // namespace arbook::cloud
