/*
 * Keeps the process's cloud app instances in one map by name, guarded by a mutex. The creating
 * functions differ in where options, backend and settings error come from, then meet in Register,
 * which returns the existing instance or builds one. Their earlier GetInstance checks avoid
 * loading the settings again; the lookup in Register is what keeps names unique when two threads
 * create at once.
 */
#include "platform/cloud/app.h"

#include <map>
#include <mutex>

#include "platform/cloud/app_core.h"
#include "platform/cloud/settings.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace arbook::cloud {
namespace {

struct Registry {
    Registry() { Log::Entries(); }  // the log is built first, so it outlives the instances
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<App>> apps;
};

Registry& Instances() {
    static Registry registry;
    return registry;
}

std::shared_ptr<App> Register(const std::string& name, const AppOptions& options, std::shared_ptr<Backend> backend,
                              std::string configError) {
    auto& reg = Instances();
    std::lock_guard lock(reg.mutex);
    if (auto it = reg.apps.find(name); it != reg.apps.end()) {
        if (it->second->Options() != options)
            Log::Warning("Cloud app \"" + name + "\" exists already; it keeps the settings it was created with");
        return it->second;
    }
    if (!configError.empty()) Log::Error("Cloud app \"" + name + "\": " + configError);
    // Built with the lock held, so a second caller with this name waits and then finds this
    // instance.
    auto app = std::make_shared<App>(
        detail::AppCore::Make(name, options, std::move(backend), std::move(configError), Paths::Data()));
    reg.apps.emplace(name, app);
    return app;
}

}  // namespace

std::shared_ptr<App> App::Create(const AppOptions& options, const std::string& name) {
    // An existing instance is returned as it is: its settings are not read again.
    if (GetInstance(name)) return Register(name, options, nullptr, "");
    CloudSettings settings = CloudSettings::Load();
    return Register(name, options, settings.MakeBackend(), settings.Error());
}

std::shared_ptr<App> App::Create(const AppOptions& options, const std::string& name,
                                 std::shared_ptr<Backend> backend) {
    return Register(name, options, std::move(backend), "");
}

std::shared_ptr<App> App::CreateFromSettings(const std::string& name) {
    if (auto existing = GetInstance(name)) return existing;
    CloudSettings settings = CloudSettings::Load();
    auto options = settings.Options(name);
    std::string error = settings.Error();
    // An error in the settings themselves takes precedence over the missing name.
    if (error.empty() && !options)
        error = "Cloud settings: no app instance named \"" + name + "\" under \"Apps\"";
    // Empty options do no harm to a faulty instance: with an error text set, its core throws
    // before it connects. It stays registered under this name until DestroyAll, so later calls get
    // it back without loading the settings again.
    return Register(name, options.value_or(AppOptions{}), settings.MakeBackend(), error);
}

std::shared_ptr<App> App::DefaultInstance() { return CreateFromSettings(kDefaultName); }

std::shared_ptr<App> App::GetInstance(const std::string& name) {
    auto& reg = Instances();
    std::lock_guard lock(reg.mutex);
    auto it = reg.apps.find(name);
    return it == reg.apps.end() ? nullptr : it->second;
}

void App::DestroyAll() {
    std::map<std::string, std::shared_ptr<App>> dropped;
    {
        auto& reg = Instances();
        std::lock_guard lock(reg.mutex);
        // The swap empties the registry at once, so a Create during the teardown builds a new
        // instance. An App that someone else still holds lives on until that handle goes.
        dropped.swap(reg.apps);
    }
    // Dropped here, outside the lock: each instance finishes its queued calls as it goes.
}

const std::string& App::Name() const { return core_->Name(); }
const AppOptions& App::Options() const { return core_->Options(); }

}  // namespace arbook::cloud
