/*
 * Saves bytes as a new file in an album folder and picks a free name without replacing an existing
 * file. Both public entry points go through Save, which checks the names, makes the album and lets
 * WriteNew create the file. When a name is taken, Save goes on with a numbered pattern, starting
 * above the highest number HighestUsed finds. The pictures folder is one static value shared by
 * all calls until it is set again or Reset.
 */
#include "platform/device/gallery_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/device/safe_path.h"

namespace arbook {

namespace {

// An empty path means that no folder was set; PicturesFolder then falls back to the data folder.
std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

// Copies the pattern and puts `n` in place of each "{0}": "a{0}_{0}.png" with 7 gives "a7_7.png".
std::string Fill(const std::string& pattern, long n) {
    std::string out;
    const std::string num = std::to_string(n);
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 3, "{0}") == 0) {
            out += num;
            i += 3;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

// The highest number that `pattern` was filled with among the album's files (0 when none).
long HighestUsed(const std::filesystem::path& album, const std::string& pattern) {
    const std::string prefix = pattern.substr(0, pattern.find("{0}"));
    long highest = 0;
    std::error_code ec;
    // If the album cannot be opened, `ec` is set and the loop has no entries, so the result is 0.
    for (const auto& entry : std::filesystem::directory_iterator(album, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // At most 12 digits are taken, which fits a 64-bit long, so std::stol does not throw there
        // on a long run of digits.
        std::size_t i = prefix.size(), j = i;
        while (j < name.size() && j - i < 12 && std::isdigit(static_cast<unsigned char>(name[j]))) ++j;
        if (j == i) continue;
        long n = std::stol(name.substr(i, j - i));
        // Filling the pattern again must give the very same name. With "page {0}.png", "page
        // 07.png" reads as 7 but fills to "page 7.png", so it does not count.
        if (Fill(pattern, n) == name) highest = std::max(highest, n);
    }
    return highest;
}

// Create the file only if it does not exist yet, and write it whole.
bool WriteNew(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, bool& existed,
              std::string& error) {
    existed = false;
    // O_EXCL makes the test and the creation one step, so two savers cannot both get the same
    // name. A symbolic link already in that place counts as existing and is not followed.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        // Tells a taken name from other failures; Save tries another name only for a taken one.
        existed = errno == EEXIST;
        error = "cannot create \"" + file.string() + "\": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal came before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write \"" + file.string() + "\": " + std::strerror(errno);
            ::close(fd);
            ::unlink(file.c_str());
            return false;
        }
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on close, so that also counts as a failure and
    // the file is removed.
    if (::close(fd) != 0) {
        error = "cannot write \"" + file.string() + "\": " + std::strerror(errno);
        ::unlink(file.c_str());
        return false;
    }
    return true;
}

// `empty` permits a file without bytes, which ReserveFile needs; otherwise empty input is refused.
GallerySaveResult Save(const std::vector<std::uint8_t>& bytes, const std::string& album, const std::string& fileName,
                       bool empty = false) {
    GallerySaveResult r;
    std::string why;
    if (!IsPlainName(album, &why)) {
        r.error = "album: " + why;
        return r;
    }
    if (!IsPlainName(fileName, &why)) {
        r.error = "file name: " + why;
        return r;
    }
    if (bytes.empty() && !empty) {
        r.error = "there are no image bytes";
        return r;
    }
    const auto root = GallerySaver::PicturesFolder();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    std::filesystem::path dir;
    if (!SafeJoin(root, album, dir, why)) {
        r.error = why;
        return r;
    }
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        r.error = "cannot create the album \"" + album + "\": " + ec.message();
        return r;
    }
    if (!SafeJoin(root, album, dir, why)) {  // the album must not be a link leading elsewhere
        r.error = why;
        return r;
    }

    std::string pattern = fileName;
    long n = 0;
    if (fileName.find("{0}") == std::string::npos) {
        bool existed = false;
        if (WriteNew(dir / fileName, bytes, existed, why)) {
            r.ok = true;
            r.path = dir / fileName;
            return r;
        }
        if (!existed) {
            r.error = why;
            return r;
        }
        auto dot = fileName.rfind('.');
        // "page.png" becomes "page {0}.png". A name without a dot, or whose only dot comes first,
        // gets the number at its end: ".png" becomes ".png {0}".
        pattern = dot == std::string::npos || dot == 0 ? fileName + " {0}"
                                                       : fileName.substr(0, dot) + " {0}" + fileName.substr(dot);
        n = 1;  // the plain name counts as the first
    }
    // For a taken "page.png" with no numbered files this is max(1, 0) + 1 = 2. For a pattern given
    // with "{0}" whose highest file is 4, it is 5.
    n = std::max(n, HighestUsed(dir, pattern)) + 1;
    // Another saver may take the name after the folder was scanned, so a taken name moves on to
    // the next number, up to 1000 times. Other failures end the loop with their reason in `why`.
    for (int tries = 0; tries < 1000; ++tries, ++n) {
        const std::string name = Fill(pattern, n);
        if (!IsPlainName(name, &why)) {
            r.error = "file name: " + why;
            return r;
        }
        bool existed = false;
        if (WriteNew(dir / name, bytes, existed, why)) {
            r.ok = true;
            r.path = dir / name;
            return r;
        }
        if (!existed) break;
    }
    r.error = why;
    return r;
}

}  // namespace

std::filesystem::path GallerySaver::PicturesFolder() { return Folder().empty() ? Paths::Data() / "Pictures" : Folder(); }

void GallerySaver::SetPicturesFolder(std::filesystem::path dir) { Folder() = std::move(dir); }

GallerySaveResult GallerySaver::SaveImageToGallery(const std::vector<std::uint8_t>& bytes, const std::string& album,
                                                   const std::string& fileName,
                                                   const std::function<void(const std::string&)>& done) {
    GallerySaveResult r = Save(bytes, album, fileName);
    if (r.ok) Log::Info("Saved photo \"" + r.path.string() + "\"");
    else Log::Error("Cannot save the photo \"" + fileName + "\" to album \"" + album + "\": " + r.error);
    // Called before this function returns, on the caller's thread.
    if (done) done(r.ok ? std::string() : r.error);
    return r;
}

GallerySaveResult GallerySaver::ReserveFile(const std::string& album, const std::string& fileName) {
    GallerySaveResult r = Save({}, album, fileName, true);
    if (!r.ok) Log::Error("Cannot make the file \"" + fileName + "\" in album \"" + album + "\": " + r.error);
    return r;
}

void GallerySaver::Reset() { Folder().clear(); }

}  // namespace arbook
