#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace arbook {
namespace fs = std::filesystem;
namespace {
std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }
}  // namespace

// Writes data to file so that the file is either the old one or the complete new one: a temporary
// file in the same folder is written and flushed, renamed over the old file, and the folder flushed
// so the rename itself survives a power cut.
bool WriteFileAtomically(const fs::path& file, std::string_view data, std::string& error, std::string* warning,
                         const AtomicWriteOptions& options, std::string* cause) {
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);

    std::string tmp = (dir / (file.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (cause) *cause = ErrnoText(errno);
        error = "cannot create a temporary file in " + dir.string() + ": " + ErrnoText(errno);
        return false;
    }
    auto fail = [&](const std::string& what, int err) {
        if (cause) *cause = ErrnoText(err);
        error = what + ": " + ErrnoText(err);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };

    // mkostemp makes the file 0600; another mode is set as it is, the umask left out.
    if (options.mode != 0600 && ::fchmod(fd, static_cast<mode_t>(options.mode)) != 0)
        return fail("cannot set the mode of " + tmp, errno);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + tmp, errno);
        }
        done += static_cast<size_t>(n);
    }
    if (options.sync && ::fsync(fd) != 0) return fail("cannot flush " + tmp, errno);
    int rc = ::close(fd);
    fd = -1;
    if (rc != 0) return fail("cannot close " + tmp, errno);
    if (::rename(tmp.c_str(), file.c_str()) != 0) return fail("cannot replace the file", errno);

    if (!options.sync) return true;
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // Some file systems refuse to flush a folder (EINVAL); the new file is in place either way.
        if (::fsync(dfd) != 0 && errno != EINVAL && warning)
            *warning = "cannot flush folder " + dir.string() + ": " + ErrnoText(errno);
        ::close(dfd);
    }
    return true;
}

}  // namespace arbook
