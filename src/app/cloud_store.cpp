/*
 * Chooses the run's cloud store: the remote one when the settings are Ok and name "server",
 * otherwise a local one, also for settings that are not Ok.
 */
#include "app/platform_set.h"
#include "platform/cloud/settings.h"
#include "platform/cloud_http/remote_backend.h"

namespace arbook::app {

std::shared_ptr<cloud::Backend> ServerOrLocalStore(const cloud::CloudSettings& settings) {
    if (settings.Ok() && settings.Store().backend == "server") return cloud::http::RemoteBackendFromSettings(settings.Store());
    return cloud::MakeLocalStore(settings);
}

}  // namespace arbook::app
