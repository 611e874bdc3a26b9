#pragma once
// The app's web files (a WebAssembly build and its content) served from one folder beside the API, so
// that one origin serves both: the type of each file, the headers a page needs to run wasm threads
// (cross-origin isolation), caching by content (a strong ETag of the content's digest; files whose name
// carries a hash are kept for a year, the rest revalidated), byte ranges for media, and a precompressed
// ".gz" beside a file when the client takes gzip. A request can never reach outside the folder. Apart
// from the transport: a request in, a reply out.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace arbook::cloud::http {

struct WebRequest {
    std::string method;  // GET and HEAD are served
    std::string target;  // path and query, as sent
    std::string ifNoneMatch, range, ifRange, acceptEncoding;  // the request's headers, or ""
};

// A file of the folder, open for reading where a reply needs its bytes. Read, not mapped: a file
// rewritten or cut short while it is sent ends that one answer, never the server.
class OpenFile {
public:
    // Null when the path is no regular file that can be read (a symbolic link is not followed).
    static std::shared_ptr<const OpenFile> Open(const std::filesystem::path& path);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    std::uint64_t Size() const { return static_cast<std::uint64_t>(stat_.st_size); }
    const struct stat& Stat() const { return stat_; }
    // Up to `size` bytes from `offset`; 0 at the end or when the file cannot be read.
    std::size_t Read(std::uint64_t offset, char* out, std::size_t size) const;

private:
    OpenFile() = default;
    int fd_ = -1;
    struct stat stat_ {};
};

struct WebReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    // The body: `body` itself, or `length` bytes of `file` from `offset`. For HEAD no body is sent, but its
    // Content-Length is what a GET would have carried; a 304 has neither.
    std::string body;
    std::shared_ptr<const OpenFile> file;
    std::uint64_t offset = 0, length = 0;
    bool sendBody = true;
    std::uint64_t ContentLength() const { return file ? length : body.size(); }
};

// True for the paths the API answers ("/health", "/v1" and below); they keep priority over files.
bool IsApiPath(std::string_view path);
// The Content-Type of a file name by its extension; application/octet-stream when unknown.
std::string_view MimeType(std::string_view fileName);
// True for names whose stem carries a content hash ("app.3f2a9c1b.js", "chunk-0a1b2c3d4e.wasm"): a run of
// at least 8 hex digits, with a digit among them, between dots, dashes or underscores.
bool NameCarriesHash(std::string_view fileName);

class WebFiles {
public:
    // Throws std::runtime_error when `root` is not a readable folder.
    explicit WebFiles(const std::filesystem::path& root);
    // Never throws.
    WebReply Handle(const WebRequest& request);

private:
    WebReply Answer(const WebRequest& request);
    struct Digest {
        std::uint64_t dev = 0, ino = 0, size = 0;
        std::int64_t mtimeNs = 0;
        std::string etag;
    };
    // The ETag of a file's content, remembered while the file stays the same (device, inode, size, mtime).
    std::string ETagOf(const std::filesystem::path& path, const OpenFile& file);

    std::filesystem::path root_;  // canonical
    std::mutex mutex_;
    std::unordered_map<std::string, Digest> digests_;
};

}  // namespace arbook::cloud::http
