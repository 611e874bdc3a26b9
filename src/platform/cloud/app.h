#pragma once
// Cloud app instances. Each names a project by its options (API key, application id, project id);
// there is a default instance and named ones such as "Secondary". Creating a name that exists returns
// the existing instance. Options normally come from the cloud settings file (settings.h).
//
// Each instance has one worker thread: its calls run there in the order they were made, and their
// tasks' continuations run on the main thread at the end of a frame.
#include <memory>
#include <string>

#include "platform/cloud/app_options.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/database.h"

namespace arbook::cloud {

class Backend;

namespace detail {
class AppCore;
}

class App {
public:
    static constexpr const char* kDefaultName = "[DEFAULT]";

    // With the backend the cloud settings name (the embedded store by default).
    static std::shared_ptr<App> Create(const AppOptions& options, const std::string& name = kDefaultName);
    static std::shared_ptr<App> Create(const AppOptions& options, const std::string& name,
                                       std::shared_ptr<Backend> backend);
    // Options and backend from the cloud settings. With bad or missing settings the instance still
    // exists, every call faults with the settings error, and the error is logged once.
    static std::shared_ptr<App> CreateFromSettings(const std::string& name = kDefaultName);
    // The default instance, created from the settings when it does not exist yet.
    static std::shared_ptr<App> DefaultInstance();
    // nullptr if there is no instance of that name.
    static std::shared_ptr<App> GetInstance(const std::string& name);
    // Drops every instance; calls already made still run to their end. For test fixtures, for a
    // simulated restart, and for a clean shutdown before the process exits.
    static void DestroyAll();

    const std::string& Name() const;
    const AppOptions& Options() const;
    Auth GetAuth() const { return Auth(core_); }
    DocumentDatabase GetDatabase() const { return DocumentDatabase(core_); }

    explicit App(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

private:
    std::shared_ptr<detail::AppCore> core_;
};

}  // namespace arbook::cloud
