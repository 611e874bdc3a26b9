/*
 * Queues file reads and carries them out in a later frame. ReadAsync only stamps a request and
 * stores it; CompletePending does the reading, blocking while it does, and fills in the bytes or
 * the error. The caller and the queue share each request, so a read still takes place if the
 * caller lets go of it.
 */
#include "platform/device/packaged_files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/device/application.h"

namespace arbook {

namespace {

std::vector<std::shared_ptr<FileRequest>>& Pending() {
    static std::vector<std::shared_ptr<FileRequest>> pending;
    return pending;
}

// "%20" and the like in file addresses.
std::string PercentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' not followed by two hex digits is kept as it stands: "50%" stays "50%".
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool ReadFile(const std::string& location, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::string path = location;
    if (path.rfind("file://", 0) == 0) {
        path = PercentDecode(path.substr(7));
    } else if (auto p = path.find("://"); p != std::string::npos && p > 0 && path.find('/') > p) {
        error = "cannot read \"" + location + "\": only files can be read here";
        return false;
    }
    std::filesystem::path file(path);
    if (file.is_relative()) file = std::filesystem::path(Application::streamingAssetsPath()) / file;
    std::error_code ec;
    // Tested first because fopen can succeed on a folder and fail only at the first read.
    if (std::filesystem::is_directory(file, ec)) {
        error = "cannot read \"" + file.string() + "\": it is a folder";
        return false;
    }
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = "cannot read \"" + file.string() + "\": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    const bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) {
        error = "cannot read \"" + file.string() + "\": read error";
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace

// Inside frame 10 the stamp is 10, so the request waits while frameCount is 10. Between frames,
// with frameCount 10, the stamp is 9 and the next CompletePending takes it.
std::shared_ptr<FileRequest> PackagedFiles::ReadAsync(const std::string& location) {
    auto req = std::make_shared<FileRequest>();
    req->location_ = location;
    // Inside a frame, done in the next; between frames, done in the coming one.
    req->startFrame_ = Time::frameCount + (Engine::Get().InFrame() ? 0 : -1);
    Pending().push_back(req);
    return req;
}

void PackagedFiles::CompletePending() {
    // The queue is moved out so that requests still too young can be put back, in their order,
    // without disturbing the loop.
    auto pending = std::move(Pending());
    Pending().clear();
    for (auto& req : pending) {
        if (req->startFrame_ >= Time::frameCount) {
            Pending().push_back(req);
            continue;
        }
        if (!ReadFile(req->location_, req->bytes_, req->error_)) req->bytes_.clear();
        // Set after a failed read too; callers tell the two apart by the error text.
        req->done_ = true;
    }
}

std::size_t PackagedFiles::PendingCount() { return Pending().size(); }

// Requests dropped here never become done, even if a caller still holds them.
void PackagedFiles::Reset() { Pending().clear(); }

}  // namespace arbook
