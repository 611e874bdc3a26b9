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
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/app_options.h"
#include "platform/cloud/password.h"
#include "platform/cloud/service.h"

namespace arbook::cloud {

struct StoreSettings {
    std::string backend = "embedded";
    std::filesystem::path file = "cloud/arbook.sqlite";
    bool testOnlyFastHashing = false;
};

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

    // The backend the settings name; nullptr if the settings are not Ok().
    std::shared_ptr<Backend> MakeBackend() const;

private:
    std::string error_;
    std::map<std::string, AppOptions> apps_;
    StoreSettings store_;
    std::filesystem::path dataDir_;
};

}  // namespace arbook::cloud
