#pragma once
// A data folder with the embedded store holding one parent ("parent@example.com", password
// "demo password 1") and one child, for scenario runs that sign in on the login screen; a folder of its
// own, or the one given.
#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"

namespace arbook::testing {

class SignedInParent {
public:
    explicit SignedInParent(std::filesystem::path data = {}) : data_(data.empty() ? dir_.path() : std::move(data)) {
        std::filesystem::create_directories(data_ / "cloud");
        WriteFile(Data() + "/cloud/settings.json", R"({"Store": {"TestOnlyFastPasswordHashing": true}})");
        created = Admin({"create-parent", "parent@example.com"}, "demo password 1\n").exitCode == 0 &&
                  Admin({"add-child", "parent@example.com", "Mia"}).exitCode == 0;
    }
    std::string Data() const { return data_.string(); }
    CommandResult Admin(std::vector<std::string> args, const std::string& input = "") const {
        args.insert(args.begin(), {"admin", "--data", Data(), "--content", ARBOOK_CONTENT_DIR});
        return RunArbook(args, input);
    }
    // The stored "AppExpProgress" documents, one line each.
    std::string StoredExperimentProgress() const {
        auto listed = Admin({"list-progress", "parent@example.com"});
        std::string stored;
        for (auto at = listed.output.find("AppExpProgress\t"); at != std::string::npos;
             at = listed.output.find("AppExpProgress\t", at + 1))
            stored += listed.output.substr(at, listed.output.find('\n', at) - at) + "\n";
        return stored;
    }
    // `arbook play` from the login screen with a script of content/scripts, its final state in dump.json.
    CommandResult Play(const std::string& script, float seconds) const {
        return PlayContentScript(Data(), "Login", script, seconds, Data() + "/dump.json");
    }
    nlohmann::json Dump() const { return ReadJsonFile(Data() + "/dump.json"); }

    bool created = false;

private:
    TempDir dir_;
    std::filesystem::path data_;
};

}  // namespace arbook::testing
