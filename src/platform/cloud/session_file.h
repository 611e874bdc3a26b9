#pragma once
// The signed-in user of an app instance, kept in the data folder across runs of the app. It holds the
// session's bearer token (never the password); the store keeps only the token's digest and checks it
// on every call, so an edited file signs nobody in.
#include <filesystem>
#include <optional>
#include <string>

namespace arbook::cloud {

struct SavedSession {
    std::string userId;
    std::string email;
    std::string token;
    std::string projectId;
};

// <data>/cloud/session-<hex of the instance name>.json
std::filesystem::path SessionFile(const std::filesystem::path& dataDir, const std::string& appName);
// Nothing for a missing or unreadable file.
std::optional<SavedSession> LoadSession(const std::filesystem::path& file);
// Written whole or not at all (temporary file, sync, rename), readable by the owner only.
// False if it could not be written.
bool SaveSession(const std::filesystem::path& file, const SavedSession& session);
void RemoveSession(const std::filesystem::path& file);

}  // namespace arbook::cloud
