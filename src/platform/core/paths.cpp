/*
 * Resolves the content and data folders, and reads files in three ways of differing strictness.
 * Each folder is settled on first use from a setter or the environment and then kept in a
 * file-wide variable, so later environment changes go unnoticed. Asking for the data folder also
 * creates it and narrows its rights through the two folder helpers. Content reads pass a path
 * check and then use the plain reader, while outside input goes through a descriptor-based reader
 * with a size cap.
 */
#include "platform/core/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "platform/core/log.h"

namespace arbook {
namespace {
std::filesystem::path g_content;
std::filesystem::path g_data;
std::mutex g_dataMutex;
std::filesystem::path g_dataChecked;  // the data folder whose rights were checked
}  // namespace

bool MakeOwnersFolder(const std::filesystem::path& dir, std::error_code& ec) {
    ec.clear();
    // An empty path or one that already exists counts as success, and its rights stay as they are.
    if (dir.empty() || std::filesystem::exists(dir, ec)) return !ec;
    const auto parent = dir.parent_path();
    // Parents come first: for /a/b/c with only /a present, /a/b is made before c. The root is its
    // own parent, so the comparison with `dir` ends the recursion there.
    if (!parent.empty() && parent != dir && !MakeOwnersFolder(parent, ec)) return false;
    if (::mkdir(dir.c_str(), 0700) != 0) {
        // Another thread or process may have made the folder since the check above; that is
        // success too.
        if (errno == EEXIST && std::filesystem::is_directory(dir, ec)) return true;
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    ::chmod(dir.c_str(), 0700);  // a umask that takes the owner's own bits away
    return true;
}

bool KeepFolderToOwner(const std::filesystem::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & S_ISVTX))
        return false;
    // False also means there was nothing to do. The mask includes the special bits, so 0755 and
    // 02700 are both reset, while exactly 0700 is left alone.
    if ((st.st_mode & 07777) == 0700) return false;
    return ::chmod(dir.c_str(), 0700) == 0;
}

std::filesystem::path Paths::Content() {
    if (g_content.empty()) {
        const char* env = std::getenv("ARBOOK_CONTENT");
        g_content = env && *env ? std::filesystem::path(env) : std::filesystem::path("content");
    }
    return g_content;
}

void Paths::SetContent(std::filesystem::path dir) { g_content = std::move(dir); }

std::filesystem::path Paths::Data() {
    if (g_data.empty()) {
        // A variable that is set but empty counts as unset and falls through to the next choice.
        if (const char* env = std::getenv("ARBOOK_DATA"); env && *env) {
            g_data = env;
        } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            g_data = std::filesystem::path(xdg) / "arbook";
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            g_data = std::filesystem::path(home) / ".local/share/arbook";
        } else {
            g_data = "arbook-data";
        }
    }
    // Prefs, pictures, sign-ins and the embedded store all live below it.
    std::lock_guard<std::mutex> lock(g_dataMutex);
    std::error_code ec;
    // Repeated on every call, so a folder deleted while the program runs comes back.
    MakeOwnersFolder(g_data, ec);
    if (g_dataChecked != g_data) {
        // Recorded before the attempt, so a refused or failed narrowing is not retried on each
        // call; a different path from SetData is checked anew.
        g_dataChecked = g_data;
        if (KeepFolderToOwner(g_data))
            Log::Warning("The data folder was open to other users; now the owner's only: " + g_data.string());
    }
    return g_data;
}

void Paths::SetData(std::filesystem::path dir) { g_data = std::move(dir); }

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        // Explicit ASCII ranges do not depend on the locale and refuse every byte of a multi-byte
        // UTF-8 character.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read \"" + file.string() + "\"";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool ReadInputFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text, std::string& error) {
    const auto fail = [&](const std::string& why) {
        error = "cannot read \"" + file.string() + "\": " + why;
        return false;
    };
    // Whole MiB, rounded down: a cap of 1572864 bytes reads as 1 MiB.
    const std::string tooLarge = "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB";
    // Opened without waiting, so that a pipe nobody writes to is refused rather than waited on.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the path, so the checks concern the very file that is read
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return fail(tooLarge);
    std::string out;
    // What is read is held to the cap too: the file may grow while it is read.
    for (;;) {
        char buf[65536];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) return fail(tooLarge);
        out.append(buf, static_cast<std::size_t>(n));
    }
    // Assigned only on success; after a failure the caller's `text` is unchanged.
    text = std::move(out);
    return true;
}

bool ReadContentFile(const std::string& relativePath, std::string& text, std::string& fullPath, std::string& error) {
    std::filesystem::path rel(relativePath);
    // Checked before joining, because joining an absolute path would discard the content folder.
    // The test is on text, so a name such as "a..b.png" is refused too.
    if (rel.is_absolute() || relativePath.find("..") != std::string::npos) {
        error = "asset path \"" + relativePath + "\" must stay inside the content folder";
        return false;
    }
    std::filesystem::path full = Paths::Content() / rel;
    fullPath = full.string();
    return ReadTextFile(full, text, error);
}

}  // namespace arbook
