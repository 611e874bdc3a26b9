#include "platform/cloud/session_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace arbook::cloud {

std::filesystem::path SessionFile(const std::filesystem::path& dataDir, const std::string& appName) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : appName) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return dataDir / "cloud" / ("session-" + hex + ".json");
}

std::optional<SavedSession> LoadSession(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    SavedSession s;
    for (auto [field, key] : {std::pair{&s.userId, "UserId"}, {&s.email, "Email"}, {&s.token, "Token"},
                              {&s.projectId, "ProjectId"}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        *field = it->get<std::string>();
    }
    if (s.userId.empty() || s.token.empty()) return std::nullopt;
    return s;
}

bool SaveSession(const std::filesystem::path& file, const SavedSession& s) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    nlohmann::json j = {{"UserId", s.userId}, {"Email", s.email}, {"Token", s.token}, {"ProjectId", s.projectId}};
    std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    if (int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void RemoveSession(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

}  // namespace arbook::cloud
