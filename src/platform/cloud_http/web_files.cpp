/*
 * Answers GET and HEAD requests for the files of one web folder. Handle passes the request to
 * Answer and then adds the isolation headers to whatever comes back. Answer turns the URL path
 * into checked segments, resolves them to a real path inside the folder, picks the file or its
 * gzip copy, and fills a WebReply with headers and the span of bytes to send. The reply shares
 * ownership of the open file, so the bytes are read later through OpenFile rather than copied
 * here. The instance's changing state is the digest cache in ETagOf, guarded by a mutex; the root
 * is fixed by the constructor.
 */
#include "platform/cloud_http/web_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <stdexcept>

#include <openssl/evp.h>

#include "platform/cloud/ids.h"
#include "platform/cloud_http/wire.h"

namespace arbook::cloud::http {
namespace {

namespace fs = std::filesystem;

// For names that change with their content: a browser reuses the file for a year without asking
// again.
constexpr std::string_view kImmutable = "public, max-age=31536000, immutable";
// The browser may keep a copy but must check it with the server before each use, which the ETag
// makes cheap (a 304 without a body).
constexpr std::string_view kRevalidate = "no-cache";

// Equality that ignores ASCII case. The casts matter: tolower on a negative char is undefined.
bool Lower(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Calls f with each comma-separated item, trimmed. An empty list calls nothing, "a,,b" passes an
// empty item in the middle, and a trailing comma adds none.
template <class F>
void ForEachListItem(std::string_view list, F&& f) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        f(Trim(list.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

// Accept-Encoding names gzip (or "*") with a weight above 0.
bool AcceptsGzip(std::string_view header) {
    bool accepted = false;
    ForEachListItem(header, [&](std::string_view item) {
        std::size_t semi = item.find(';');
        std::string_view name = Trim(item.substr(0, semi));
        if (!Lower(name, "gzip") && name != "*") return;
        bool zero = false;
        if (semi != std::string_view::npos) {
            std::string_view param = Trim(item.substr(semi + 1));
            if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
                std::string_view q = Trim(param.substr(2));
                // A weight written only with zeros and dots refuses the coding: "q=0" and
                // "q=0.000" do, "q=0.001" does not because of its 1. An empty weight counts as
                // accepted.
                zero = !q.empty() && q.find_first_not_of("0.") == std::string_view::npos;
            }
        }
        if (!zero) accepted = true;
    });
    return accepted;
}

// If-None-Match names the ETag, compared weakly (a "W/" prefix does not count), or is "*".
bool NoneMatchHits(std::string_view header, std::string_view etag) {
    bool hit = false;
    ForEachListItem(header, [&](std::string_view item) {
        if (item == "*") hit = true;
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);
        if (item == etag) hit = true;
    });
    return hit;
}

// What Answer does with a Range header: None sends the whole file, Satisfiable sends a part with
// 206, Unsatisfiable answers 416.
enum class RangeKind { None, Satisfiable, Unsatisfiable };

// One range of "bytes=FIRST-LAST", "bytes=FIRST-" or "bytes=-SUFFIX". Anything else (several ranges, another
// unit, a malformed header) is ignored and the whole file is sent, as the protocol allows.
RangeKind ParseRange(std::string_view header, std::size_t size, std::size_t& first, std::size_t& last) {
    constexpr std::string_view kUnit = "bytes=";
    if (header.substr(0, kUnit.size()) != kUnit) return RangeKind::None;
    std::string_view range = Trim(header.substr(kUnit.size()));
    if (range.find(',') != std::string_view::npos) return RangeKind::None;
    std::size_t dash = range.find('-');
    if (dash == std::string_view::npos) return RangeKind::None;
    // The whole text must be digits. A sign, trailing characters or a value beyond 64 bits fail,
    // and the callers below then ignore the header.
    auto number = [](std::string_view text, std::uint64_t& out) {
        if (text.empty()) return false;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    };
    std::string_view a = Trim(range.substr(0, dash)), b = Trim(range.substr(dash + 1));
    std::uint64_t from = 0, to = 0;
    if (a.empty()) {
        if (!number(b, to)) return RangeKind::None;
        // Must come before the subtraction and size - 1 below, which would wrap around on an empty
        // file.
        if (to == 0 || size == 0) return RangeKind::Unsatisfiable;
        // A suffix counts from the end: for 1000 bytes, "bytes=-200" gives 800 to 999. A suffix
        // longer than the file is cut to its size and gives all of it.
        first = size - static_cast<std::size_t>(std::min<std::uint64_t>(to, size));
        last = size - 1;
        return RangeKind::Satisfiable;
    }
    if (!number(a, from) || (!b.empty() && (!number(b, to) || to < from))) return RangeKind::None;
    // Also catches each range on an empty file, so size - 1 below cannot wrap.
    if (from >= size) return RangeKind::Unsatisfiable;
    first = static_cast<std::size_t>(from);
    // Both ends are inclusive, and a last byte past the end is pulled back: "bytes=990-2000" of
    // 1000 bytes gives 990 to 999.
    last = b.empty() ? size - 1 : static_cast<std::size_t>(std::min<std::uint64_t>(to, size - 1));
    return RangeKind::Satisfiable;
}

// True for an empty part too; the caller checks the length first.
bool IsHex(std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A JSON error in the API's form. It is not to be stored, so a 404 is not repeated from a cache
// once the file exists.
WebReply Refusal(int status, std::string_view code, std::string_view message) {
    WebReply r;
    r.status = status;
    r.body = ErrorBody(code, message);
    r.headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
    return r;
}

}  // namespace

std::shared_ptr<const OpenFile> OpenFile::Open(const fs::path& path) {
    // The path is canonical already; a symbolic link put in its place meanwhile is not followed.
    std::shared_ptr<OpenFile> file(new OpenFile());
    file->fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // The check is made on the descriptor, not the path, so the size and times kept here belong to
    // the very file that will be read. Directories and devices are refused; on a refusal the
    // destructor closes the descriptor.
    if (file->fd_ < 0 || fstat(file->fd_, &file->stat_) != 0 || !S_ISREG(file->stat_.st_mode)) return nullptr;
    return file;
}

OpenFile::~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

// May return fewer bytes than asked, and 0 at the end of the file or on an error, so callers loop
// and must stop at 0. pread leaves the file position alone, so several threads can read one
// OpenFile at once.
std::size_t OpenFile::Read(std::uint64_t offset, char* out, std::size_t size) const {
    for (;;) {
        ssize_t n = pread(fd_, out, size, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return 0;
    }
}

bool IsApiPath(std::string_view path) {
    // The slash in "/v1/" keeps names such as "/v1x" out of the API.
    return path == "/health" || path == "/v1" || path.substr(0, 4) == "/v1/";
}

std::string_view MimeType(std::string_view fileName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".data", "application/octet-stream"},
        {".bin", "application/octet-stream"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".mp4", "video/mp4"},
        {".webm", "video/webm"},
        {".ogg", "audio/ogg"},
        {".ogv", "video/ogg"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".glb", "model/gltf-binary"},
        {".gltf", "model/gltf+json"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
        {".xml", "application/xml"},
    }};
    // Only the last extension counts, so "app.js.gz" would be plain bytes; Answer therefore passes
    // the name without ".gz" for a compressed copy.
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string_view ext = fileName.substr(dot);
    for (const auto& [e, type] : kTypes)
        if (Lower(e, ext)) return type;
    return "application/octet-stream";
}

// Looks for a content hash among the parts of the name before its last extension, split at ".",
// "-" and "_". "app.3f9a1c2b.js" has the parts "app" and "3f9a1c2b", and the second qualifies. At
// least one digit is required so that a word made of the letters a to f does not pass.
bool NameCarriesHash(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    std::string_view stem = fileName.substr(0, dot);
    while (!stem.empty()) {
        std::size_t cut = stem.find_first_of(".-_");
        std::string_view part = stem.substr(0, cut);
        if (part.size() >= 8 && IsHex(part) && part.find_first_of("0123456789") != std::string_view::npos)
            return true;
        if (cut == std::string_view::npos) break;
        stem.remove_prefix(cut + 1);
    }
    return false;
}

WebFiles::WebFiles(const fs::path& root) {
    std::error_code ec;
    // The root is kept in canonical form because Answer compares canonical paths with it as a text
    // prefix.
    root_ = fs::canonical(root, ec);
    if (ec || !fs::is_directory(root_, ec))
        throw std::runtime_error("--web: " + root.string() + " is not a folder that can be read");
}

// The tag is computed once per path and reused while device, inode, size and modification time
// stay the same, so replacing or editing a file leads to a new hash.
std::string WebFiles::ETagOf(const fs::path& path, const OpenFile& file) {
    const struct stat& st = file.Stat();
    const std::int64_t mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    const std::string key = path.string();
    {
        // The lock is released before hashing, so a large file does not hold up other requests.
        // Two threads may then hash the same file at once; the later one overwrites the entry.
        std::lock_guard lock(mutex_);
        auto it = digests_.find(key);
        if (it != digests_.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
            it->second.size == file.Size() && it->second.mtimeNs == mtimeNs)
            return it->second.etag;
    }
    // 128 bits of the content's SHA-256: the same bytes have the same tag on every server.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!sha || EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr) != 1) throw std::runtime_error("no SHA-256");
    std::vector<char> chunk(256 * 1024);
    for (std::uint64_t at = 0; at < file.Size();) {
        std::size_t n = file.Read(at, chunk.data(), chunk.size());
        // Ends the loop when the file has become shorter than its recorded size or cannot be read;
        // otherwise it would never finish.
        if (n == 0) break;
        EVP_DigestUpdate(sha.get(), chunk.data(), n);
        at += n;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    EVP_DigestFinal_ex(sha.get(), digest, &digestSize);
    // The double quotes are part of the tag, as in the header, so it can be compared directly with
    // the items of If-None-Match and with If-Range.
    std::string etag(1, '"');
    etag.append(Hex(std::string_view(reinterpret_cast<const char*>(digest), 16))).push_back('"');
    std::lock_guard lock(mutex_);
    digests_[key] = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), file.Size(), mtimeNs,
                     etag};
    return etag;
}

WebReply WebFiles::Handle(const WebRequest& request) {
    WebReply r = Answer(request);
    // Cross-origin isolation, so that the page may share memory between threads (wasm threads), on every
    // answer from the folder; each file says that only its own origin may embed it.
    r.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    r.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    r.headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return r;
}

// Exceptions end here as a 500, so Handle can add its headers to errors as well.
WebReply WebFiles::Answer(const WebRequest& request) {
    try {
        if (request.method != "GET" && request.method != "HEAD") {
            WebReply r = Refusal(405, "invalid-argument", "The app's files take GET and HEAD only.");
            r.headers.emplace_back("Allow", "GET, HEAD");
            return r;
        }
        std::string_view target = request.target;
        // The query plays no part in choosing the file.
        std::string_view path = target.substr(0, target.find('?'));
        if (path.empty() || path[0] != '/')
            return Refusal(400, "invalid-argument", "the request path must start with \"/\"");

        // The path's segments, decoded: never a way out of the folder, nor into a hidden file.
        std::vector<std::string> segments;
        // The bound includes path.size(), so a path ending in "/" yields one last empty segment,
        // which is skipped. "/a/" gives "a", then an empty one at 3, then stops.
        for (std::size_t at = 1; at <= path.size();) {
            std::size_t end = std::min(path.find('/', at), path.size());
            std::string segment;
            // Decoding comes after the split, so an escaped slash ("%2F") lands inside a segment
            // and is caught by the next check instead of adding a level.
            if (!DecodeSegment(path.substr(at, end - at), segment))
                return Refusal(400, "invalid-argument", "the request path has a malformed %-escape");
            // A zero byte would cut the path short when it is passed to open, and a segment
            // starting with "/" would replace the root when appended below.
            if (segment.find('\0') != std::string::npos || segment.find('/') != std::string::npos ||
                segment.find('\\') != std::string::npos || segment == "..")
                return Refusal(400, "invalid-argument", "the request path may not leave the app's folder");
            if (segment.empty() || segment == ".") {
                at = end + 1;
                continue;
            }
            // The same answer as for a missing file, so it does not tell whether the hidden one
            // exists.
            if (segment[0] == '.') return Refusal(404, "not-found", "There is nothing at this path.");
            segments.push_back(std::move(segment));
            at = end + 1;
        }
        fs::path wanted = root_;
        for (const auto& s : segments) wanted /= s;

        // Symbolic links are followed only as far as they stay inside the folder, and lead to no hidden name.
        auto inside = [this](const fs::path& p) {
            const std::string& r = root_.native();
            const std::string& s = p.native();
            if (s == r) return true;
            // The character after the prefix must be a slash: with the root "/srv/web",
            // "/srv/web-old/a" shares the prefix but is outside.
            if (s.size() <= r.size() || s.compare(0, r.size(), r) != 0 || s[r.size()] != '/') return false;
            // The search starts after the root, so the root itself may lie under a hidden folder.
            return s.find("/.", r.size()) == std::string::npos;
        };
        std::error_code ec;
        // Resolves links and also fails for a path that does not exist, so both cases end in the
        // 404 below.
        fs::path real = fs::canonical(wanted, ec);
        if (ec || !inside(real)) return Refusal(404, "not-found", "There is nothing at this path.");
        if (fs::is_directory(real, ec)) {
            if (path.back() != '/') {
                // Relative links in a folder's page need the folder's own URL; built from the checked segments.
                std::string location;
                // Empty segments are already gone, so a request for "//name" redirects to "/name/"
                // and not to "//name/", which a browser would take for another host.
                for (const auto& s : segments) location.append(1, '/').append(EncodeSegment(s));
                WebReply r;
                r.status = 301;
                r.headers = {{"Location", location + "/"}, {"Cache-Control", "no-cache"}};
                return r;
            }
            // The index page may itself be a link, so it is resolved and checked again.
            real = fs::canonical(real / "index.html", ec);
            if (ec || !inside(real)) return Refusal(404, "not-found", "There is nothing at this path.");
        }
        // Taken from the resolved path: for a link, the target's name decides the type and the
        // caching.
        const std::string name = real.filename().string();

        // A precompressed copy beside the file, for a client that takes gzip (not for a range, which
        // counts the bytes of the file itself).
        const bool gzipPossible = request.range.empty() && AcceptsGzip(request.acceptEncoding);
        fs::path served = real;
        std::shared_ptr<const OpenFile> file;
        bool gzipped = false;
        // Looked up even for a client without gzip, because Vary below must be on both forms or a
        // shared cache could hand one to the wrong client. A ".gz" that is a symbolic link does
        // not count.
        const bool hasGz = fs::is_regular_file(fs::symlink_status(fs::path(real.native() + ".gz"), ec));
        if (gzipPossible && hasGz) {
            served = real.native() + ".gz";
            file = OpenFile::Open(served);
            gzipped = file != nullptr;
        }
        // Reached without a compressed copy, and also when that copy could not be opened.
        if (!file) {
            served = real;
            file = OpenFile::Open(served);
        }
        if (!file) return Refusal(404, "not-found", "There is nothing at this path.");
        // The tag is that of the bytes being sent, so the plain and compressed forms have
        // different tags.
        const std::string etag = ETagOf(served, *file);
        const std::size_t size = static_cast<std::size_t>(file->Size());

        WebReply r;
        r.file = file;
        r.headers.emplace_back("ETag", etag);
        const bool html = MimeType(name).substr(0, 9) == "text/html";
        // HTML is revalidated even when its name carries a hash, so a new page, and the hashed
        // names it refers to, is seen at once.
        r.headers.emplace_back("Cache-Control", !html && NameCarriesHash(name) ? kImmutable : kRevalidate);
        r.headers.emplace_back("Accept-Ranges", "bytes");
        if (hasGz) r.headers.emplace_back("Vary", "Accept-Encoding");
        // Tested before the range, so a client whose copy is current gets a 304 even if it also
        // asked for a part.
        if (!request.ifNoneMatch.empty() && NoneMatchHits(request.ifNoneMatch, etag)) {
            r.status = 304;
            r.file.reset();
            r.sendBody = false;
            return r;
        }
        r.headers.emplace_back("Content-Type", std::string(MimeType(name)));
        if (gzipped) r.headers.emplace_back("Content-Encoding", "gzip");
        r.offset = 0;
        r.length = size;
        std::size_t first = 0, last = 0;
        // If-Range must equal the tag exactly; with a date, a weak tag or an older tag the whole
        // file is sent, so a client never joins parts of two versions.
        const bool rangeApplies = !request.range.empty() && (request.ifRange.empty() || request.ifRange == etag);
        switch (rangeApplies ? ParseRange(request.range, size, first, last) : RangeKind::None) {
            case RangeKind::None:
                break;
            case RangeKind::Satisfiable:
                r.status = 206;
                r.offset = first;
                // Both ends are included, hence the 1: 800 to 999 is 200 bytes.
                r.length = last - first + 1;
                r.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                            std::to_string(last) + "/" + std::to_string(size));
                break;
            case RangeKind::Unsatisfiable:
                r.status = 416;
                r.file.reset();
                r.length = 0;
                // The star form tells the client the real size, so that it can ask again.
                r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
                break;
        }
        // HEAD keeps the same headers and length as GET, without the bytes.
        r.sendBody = request.method == "GET";
        return r;
    } catch (const std::exception&) {
        return Refusal(500, "internal", "The server failed to answer this request.");
    }
}

}  // namespace arbook::cloud::http
