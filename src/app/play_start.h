#pragma once
// The start a script may carry (docs/play.md, "A script's start"): the scene, viewing mode, camera, fixed
// steps, length and the accounts its run needs, so `arbook play --script FILE` alone reproduces the run it was
// written for. Flags given on the command line win over it. Only the script named by --script starts a run:
// the start of a script it includes is not read (it is there for running that script alone).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace arbook::app {

struct PlayOptions;

struct PlayAccount {
    std::string parent;  // the parent's e-mail address
    std::string password;
    std::vector<std::string> children;  // nicknames, added in this order
};

struct PlayStart {
    std::optional<std::string> scene;
    std::optional<std::string> mode;
    std::optional<std::string> camera;  // synthetic:PATH or a video PATH of the content folder, or /dev/videoN
    std::optional<bool> headless;
    std::optional<float> dt;
    std::optional<float> seconds;
    std::vector<PlayAccount> accounts;
};

// Read a script's "start" object; false with the reason (the caller adds file and line).
bool ParseStart(const nlohmann::json& start, PlayStart& out, std::string& error);

// What the command line left open, taken from the script's start. Camera paths are the content folder's.
void ApplyStart(const PlayStart& start, PlayOptions& options);

// A data folder made for one run and removed with it.
class FreshDataFolder {
public:
    // Null with the reason when no folder can be made.
    static std::unique_ptr<FreshDataFolder> Make(std::string& error);
    ~FreshDataFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    explicit FreshDataFolder(std::filesystem::path p) : path_(std::move(p)) {}
    std::filesystem::path path_;
};

// Make the script's accounts in the store of the data folder in use (Paths::Data()) when it holds no parent yet
// (a fresh folder): a store in use is never given the script's accounts and their known passwords. False with the
// reason when one cannot be made.
bool MakeAccounts(const std::vector<PlayAccount>& accounts, std::string& error);

}  // namespace arbook::app
