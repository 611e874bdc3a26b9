#pragma once
// The cloud settings, read from "cloud/settings.json" in the content folder and then in the data folder
// (the data folder's file wins, key by key, so a deployment overrides the development values without
// touching the content). Nothing about a project is compiled in.
//
//   {
//     "Apps": {
//       "[DEFAULT]": {"ApiKey": "...", "AppId": "...", "ProjectId": "..."},
//       "Secondary": {"ApiKey": "...", "AppId": "...", "ProjectId": "..."}
//     },
//     "Store": {"Backend": "embedded", "File": "cloud/arbook-dev.sqlite"}
//   }
//
// "File" is relative to the data folder. "Store": {"TestOnlyFastPasswordHashing": true} lowers the
// password hashing cost to the library minimum; it exists for test settings and nothing else.
//
// The server store instead: {"Backend": "postgres", "Connection": "<libpq connection string>",
// "PortalConnection": "<the same for arbook admin, as the role that owns the tables>"}. Passwords never
// stand in the settings (a connection string with one is refused) or on a command line: they come from
// the environment (ARBOOK_DB_PASSWORD, ARBOOK_PORTAL_DB_PASSWORD) or from a file that only its owner can
// read ("PasswordFile", "PortalPasswordFile": absolute, or relative to the data folder).
//
// Or a project's `arbook serve`: {"Backend": "server", "Url": "https://cloud.school.example",
// "CaFile": "<PEM file>", "TimeoutMs": 15000}; the app then holds no database credentials at all.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/app_options.h"
#include "platform/cloud/password.h"
#include "platform/cloud/postgres_store.h"
#include "platform/cloud/service.h"

namespace arbook::cloud {

struct StoreSettings {
    std::string backend = "embedded";
    std::filesystem::path file = "cloud/arbook.sqlite";
    bool testOnlyFastHashing = false;
    // "postgres" only.
    PostgresConnection connection;
    PostgresConnection portalConnection;  // defaults to `connection`
    // "server" only: the project's `arbook serve` ("https://...", or "http://" to a loopback address),
    // the certificate authority its certificate must come from (absolute, or relative to the data
    // folder; empty: the system's), and how long a call may take.
    std::string url;
    std::filesystem::path caFile;
    int timeoutMs = 15'000;
};

class CloudSettings;

// Which store the settings' "Backend" opens is the platform's choice (the app's platform set installs its
// maker for the run; null: back to the local stores). A maker returns null for a store it cannot open.
// Without one, "embedded" and "postgres" open the local stores (MakeLocalStore) and "server" makes no
// backend (every call faults invalid-settings).
using StoreMaker = std::shared_ptr<Backend> (*)(const CloudSettings&);
void SetStoreMaker(StoreMaker maker);

inline constexpr const char* kDbPasswordVariable = "ARBOOK_DB_PASSWORD";
inline constexpr const char* kPortalDbPasswordVariable = "ARBOOK_PORTAL_DB_PASSWORD";

class CloudSettings {
public:
    // From Paths::Content() and Paths::Data().
    static CloudSettings Load();
    static CloudSettings Load(const std::filesystem::path& contentDir, const std::filesystem::path& dataDir);

    // False when the files are missing or wrong; Error() says which file and what (never a key's value).
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // The options of a named app instance, if the settings have it.
    std::optional<AppOptions> Options(const std::string& appName) const;
    const StoreSettings& Store() const { return store_; }
    std::filesystem::path StoreFile() const { return dataDir_ / store_.file; }
    HashCost PasswordHashCost() const { return store_.testOnlyFastHashing ? HashCost::TestOnly : HashCost::Interactive; }

    // The backend the settings name, made by the installed store maker; nullptr if the settings are not Ok().
    std::shared_ptr<Backend> MakeBackend() const;
    // The portal's store (arbook admin). Throws CloudError.
    std::unique_ptr<DocumentStore> OpenPortalStore() const;

private:
    std::string error_;
    std::map<std::string, AppOptions> apps_;
    StoreSettings store_;
    std::filesystem::path dataDir_;
};

// The store on this machine the settings name: SQLite in the data folder ("embedded") or PostgreSQL
// ("postgres"); nullptr for any other backend or settings that are not Ok().
std::shared_ptr<Backend> MakeLocalStore(const CloudSettings& settings);

}  // namespace arbook::cloud
