#pragma once
// Reading packaged files without holding up the frame. ReadAsync returns a request at once; it is done
// on the next frame (before the frame's routines run) with the file's bytes, or with an error text.
// A location is a path (relative ones are under the streaming-assets folder) or a "file://" address;
// other addresses fail with an error.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace arbook {

class FileRequest {
public:
    const std::string& location() const { return location_; }
    bool isDone() const { return done_; }
    // Empty when the read went well.
    const std::string& error() const { return error_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    float progress() const { return done_ ? 1.0f : 0.0f; }

private:
    friend class PackagedFiles;
    std::string location_;
    int startFrame_ = 0;
    bool done_ = false;
    std::string error_;
    std::vector<std::uint8_t> bytes_;
};

class PackagedFiles {
public:
    static std::shared_ptr<FileRequest> ReadAsync(const std::string& location);
    // Finish the requests started before this frame (the frame's file step does).
    static void CompletePending();
    static std::size_t PendingCount();
    static void Reset();
};

}  // namespace arbook
