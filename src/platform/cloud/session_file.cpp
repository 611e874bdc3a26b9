/*
 * Stores one sign-in per app name as a small JSON object and reads it back strictly. LoadSession
 * returns a session only when all four text fields are there; any other outcome means that nobody
 * is signed in.
 */
#include "platform/cloud/session_file.h"
#include "platform/core/json_lines.h"

#include <nlohmann/json.hpp>

#include "platform/cloud/ids.h"
#include "platform/core/atomic_file.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace arbook::cloud {

std::filesystem::path SessionFile(const std::filesystem::path& dataDir, const std::string& appName) {
    std::string name = "session-";
    // Hex digits hold no slash or dot, so a name such as "a/b" still gives one plain file name.
    name += Hex(appName);
    name += ".json";
    return dataDir / "cloud" / name;
}

std::optional<SavedSession> LoadSession(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;  // nobody signed in: nothing to say
    auto broken = [&](const std::string& why) {
        Log::Warning("Cloud: the saved sign-in " + file.string() + " is damaged (" + why +
                     "); nobody is signed in");
        return std::nullopt;
    };
    std::string text, error;
    if (!ReadTextFile(file, text, error)) return broken(error);
    nlohmann::json j;
    if (!ParseJsonChecked(text, j, error)) return broken(error);
    if (!j.is_object()) return broken("not a JSON object");
    SavedSession s;
    // Pairs each member with the key that fills it; a missing key or a value that is not text ends
    // the load.
    for (auto [field, key] : {std::pair{&s.userId, "UserId"}, {&s.email, "Email"}, {&s.token, "Token"},
                              {&s.projectId, "ProjectId"}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return broken(std::string("no text \"") + key + "\"");
        *field = it->get<std::string>();
    }
    // The e-mail and project may be empty, but a session without a user or token is of no use.
    if (s.userId.empty() || s.token.empty()) return broken("an empty user or token");
    return s;
}

bool SaveSession(const std::filesystem::path& file, const SavedSession& s) {
    std::error_code ec;
    // The error code is not looked at: the caller learns of a failure only through the result of
    // the write.
    std::filesystem::create_directories(file.parent_path(), ec);
    nlohmann::json j = {{"UserId", s.userId}, {"Email", s.email}, {"Token", s.token}, {"ProjectId", s.projectId}};
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw here.
    std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Written atomically, readable by its owner only (it holds a sign-in token).
    std::string error;
    return WriteFileAtomically(file, text, error);
}

void RemoveSession(const std::filesystem::path& file) {
    std::error_code ec;
    // A file that is already gone is no error.
    std::filesystem::remove(file, ec);
}

}  // namespace arbook::cloud
