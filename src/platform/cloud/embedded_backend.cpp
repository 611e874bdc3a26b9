#include "platform/cloud/embedded_backend.h"

#include "platform/cloud/cloud_service.h"
#include "platform/cloud/sqlite_store.h"

namespace arbook::cloud {
namespace {

class EmbeddedBackend : public Backend {
public:
    explicit EmbeddedBackend(EmbeddedBackendConfig config) : config_(std::move(config)) {}

    std::unique_ptr<Service> Connect(const AppOptions& options) override {
        return std::make_unique<CloudService>(std::make_unique<SqliteStore>(config_.file), options,
                                              ServiceConfig{config_.hashCost, config_.nowMs});
    }

private:
    EmbeddedBackendConfig config_;
};

}  // namespace

std::shared_ptr<Backend> MakeEmbeddedBackend(EmbeddedBackendConfig config) {
    return std::make_shared<EmbeddedBackend>(std::move(config));
}

}  // namespace arbook::cloud
