#pragma once
// The three settings that identify a cloud project to an app instance.
#include <string>

namespace arbook::cloud {

struct AppOptions {
    std::string ApiKey;     // a secret of the project: never logged or shown
    std::string AppId;
    std::string ProjectId;
    bool operator==(const AppOptions&) const = default;
};

}  // namespace arbook::cloud
