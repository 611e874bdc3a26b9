/*
 * Writes page models into one binary file and reads them back without decoding their pictures.
 * Writing builds the whole file in memory and replaces the target in one step. Reading wraps the
 * bytes or the open file in a TrackerFileSource, and ReadPages walks it front to back, loading the
 * features but noting only the offset and length of each PNG. Every page shares the source, which
 * therefore lives until its last page is gone, and the PagePyramid functions decode from it on
 * demand. WriteTrackerFile and ReadPages must agree field by field, so a layout change belongs in
 * both.
 */
#include "platform/tracker/tracker_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>

#include "platform/core/atomic_file.h"

namespace arbook {
namespace {

// Little-endian on every machine we build for; the layout is fixed-width fields.
class Writer {
public:
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void I32(std::int32_t v) { Raw(&v, 4); }
    // A blob is its 32-bit length and then its bytes: "Page1" takes 4 + 5 = 9 bytes.
    void Bytes(const void* p, std::size_t n) {
        U32(static_cast<std::uint32_t>(n));
        Raw(p, n);
    }
    void Raw(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
    std::string out;
};

class MemorySource : public TrackerFileSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t size() const override { return bytes_.size(); }
    bool ReadAt(std::size_t at, void* out, std::size_t n) const override {
        // Subtracting instead of adding at + n keeps a huge n from wrapping round: with 100 bytes,
        // at 90 and n 20, 20 > 10 fails.
        if (at > bytes_.size() || n > bytes_.size() - at) return false;
        std::memcpy(out, bytes_.data() + at, n);
        return true;
    }

private:
    std::string bytes_;
};

// Owns the descriptor and closes it when the last page sharing the source goes. pread takes its
// own offset and leaves the file position alone, so threads can read at the same time.
class FileSource : public TrackerFileSource {
public:
    FileSource(int fd, std::size_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    std::size_t size() const override { return size_; }
    bool ReadAt(std::size_t at, void* out, std::size_t n) const override {
        if (at > size_ || n > size_ - at) return false;
        auto* p = static_cast<char*>(out);
        while (n > 0) {
            // pread may give fewer bytes than asked, so the loop goes on from where it stopped. An
            // interrupted call is tried again; 0 means the file now ends before the size noted at
            // opening, and the read fails.
            const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            p += got, at += static_cast<std::size_t>(got), n -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    std::size_t size_;
};

// Reads a source front to back; small fields through a buffer, large blocks straight, blobs skipped.
class Reader {
public:
    explicit Reader(const TrackerFileSource& s) : s_(s) {}
    bool Raw(void* p, std::size_t n) {
        // pos_ never passes the end, so this subtraction cannot wrap.
        if (n > s_.size() - pos_) return false;
        if (n > kBuffer) {
            if (!s_.ReadAt(pos_, p, n)) return false;
        } else {
            // Refills when any part of the field lies outside the buffer. The refill starts at
            // pos_ and takes 4096 bytes or all that is left, which always holds the n bytes
            // checked above.
            if (pos_ < bufferAt_ || pos_ + n > bufferAt_ + buffer_.size()) {
                buffer_.resize(std::min(kBuffer, s_.size() - pos_));
                bufferAt_ = pos_;
                if (!s_.ReadAt(pos_, buffer_.data(), buffer_.size())) return false;
            }
            std::memcpy(p, buffer_.data() + (pos_ - bufferAt_), n);
        }
        pos_ += n;
        return true;
    }
    bool U32(std::uint32_t& v) { return Raw(&v, 4); }
    bool F32(float& v) { return Raw(&v, 4); }
    bool I32(std::int32_t& v) { return Raw(&v, 4); }
    bool Bytes(std::string& v) {
        std::uint32_t n;
        // The count is checked against what is left before resizing, so a damaged length cannot
        // ask for gigabytes.
        if (!U32(n) || n > s_.size() - pos_) return false;
        v.resize(n);
        return Raw(v.data(), n);
    }
    // A counted blob left where it is: its offset and length, and its first bytes (up to head.size()).
    bool Span(std::size_t& at, std::size_t& n, std::string& head) {
        std::uint32_t count;
        if (!U32(count) || count > s_.size() - pos_) return false;
        at = pos_, n = count;
        // On entry the size of head says how many bytes are wanted; a shorter blob shrinks it.
        head.resize(std::min<std::size_t>(head.size(), n));
        if (!Raw(head.data(), head.size())) return false;
        // Jumps from the blob's start past its end, however much of it head took: a 5000-byte blob
        // at 100 leaves pos_ at 5100.
        pos_ = at + n;
        return true;
    }
    bool AtEnd() const { return pos_ == s_.size(); }

private:
    static constexpr std::size_t kBuffer = 4096;
    const TrackerFileSource& s_;
    std::size_t pos_ = 0, bufferAt_ = 0;
    std::string buffer_;
};

// The size an 8-bit grey PNG declares, from its first 33 bytes; false for anything else.
bool GreyPngSize(const std::string& head, cv::Size& size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. The size check comes first so that the comparisons stay inside head.
    if (head.size() < 33 || std::memcmp(head.data(), kSignature, 8) != 0 || std::memcmp(head.data() + 12, "IHDR", 4) != 0)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(head.data() + 16);
    // PNG numbers are big-endian, unlike the rest of this file: bytes 0, 0, 4, 0 give 1024.
    const auto be = [](const unsigned char* b) { return (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]; };
    const int w = be(p), h = be(p + 4);
    // A top byte of 128 or more comes out negative and is refused here too. The last two tests
    // want bit depth 8 and colour type 0, plain grey.
    if (w <= 0 || h <= 0 || w > 100000 || h > 100000 || p[8] != 8 || p[9] != 0) return false;
    size = cv::Size(w, h);
    return true;
}

// Gives an empty picture when the level does not exist, the page has no source, the read fails or
// the PNG is damaged. Nothing is kept, so each call reads and decodes again.
cv::Mat DecodeLevel(const PageModel& page, std::size_t level) {
    if (level >= page.encodedLevels.size() || !page.encoded) return {};
    const auto [at, n] = page.encodedLevels[level];
    cv::Mat png(1, static_cast<int>(n), CV_8U);
    if (!page.encoded->ReadAt(at, png.data, n)) return {};
    return cv::imdecode(png, cv::IMREAD_GRAYSCALE);
}

bool ReadPages(const std::shared_ptr<const TrackerFileSource>& source, std::vector<PageModel>& out, std::string& error);

constexpr std::uint32_t kEndMark = 0x444e4521;  // "!END"

}  // namespace

bool IsBuiltTrackerFile(const std::string& bytes) {
    // The length is tested first, so a short string is never compared past its end.
    return bytes.size() >= sizeof kTrackerFileMagic && std::memcmp(bytes.data(), kTrackerFileMagic, sizeof kTrackerFileMagic) == 0;
}

bool WriteTrackerFile(const std::string& path, const std::vector<PageModel>& pages, std::string& error) {
    Writer w;
    w.Raw(kTrackerFileMagic, sizeof kTrackerFileMagic);
    w.U32(kTrackerFileVersion);
    w.U32(static_cast<std::uint32_t>(pages.size()));
    for (const PageModel& p : pages) {
        w.Bytes(p.name.data(), p.name.size());
        w.F32(p.sizeMetres.width);
        w.F32(p.sizeMetres.height);
        w.F32(p.textureScore);
        // A page read from a built file is written with its pictures as read (no decoding and encoding again).
        w.U32(static_cast<std::uint32_t>(PagePyramidLevels(p)));
        // This branch and the loop after it write as many pictures as the count just written,
        // because PagePyramidLevels prefers the resident pyramid in the same way. If the two
        // choices differed, the reader would take a picture for the feature count.
        if (p.pyramid.empty()) {
            std::string png;
            for (const auto& [at, n] : p.encodedLevels) {
                png.resize(n);
                // A failure here returns before anything is written to path.
                if (!p.encoded->ReadAt(at, png.data(), n)) {
                    error = "page \"" + p.name + "\": its pictures can no longer be read";
                    return false;
                }
                w.Bytes(png.data(), png.size());
            }
        }
        for (const cv::Mat& level : p.pyramid) {
            std::vector<uchar> png;
            // zlib's middle level: within 5% of its smallest files, in a seventh of the time.
            cv::imencode(".png", level, png, {cv::IMWRITE_PNG_COMPRESSION, 6});
            w.Bytes(png.data(), png.size());
        }
        // This count also stands for the descriptors, which get none of their own: the page must
        // have one 32-byte descriptor row per keypoint, or everything after them is read out of
        // step.
        w.U32(static_cast<std::uint32_t>(p.keypoints.size()));
        for (const cv::KeyPoint& k : p.keypoints) {
            w.F32(k.pt.x);
            w.F32(k.pt.y);
            w.F32(k.size);
            w.F32(k.angle);
            w.F32(k.response);
            w.I32(k.octave);
        }
        // Row by row, since a matrix may have padding between its rows.
        for (int r = 0; r < p.descriptors.rows; ++r) w.Raw(p.descriptors.ptr(r), 32);
    }
    w.U32(kEndMark);
    return WriteFileAtomically(path, w.out, error);
}

bool ReadTrackerFile(const std::string& bytes, std::vector<PageModel>& out, std::string& error) {
    if (!IsBuiltTrackerFile(bytes)) {
        error = "not a built tracker data file";
        return false;
    }
    // The source holds its own copy of the bytes, so the caller's string may go while the pages
    // live.
    return ReadPages(std::make_shared<const MemorySource>(bytes), out, error);
}

bool ReadTrackerFileAt(const std::filesystem::path& path, std::vector<PageModel>& out, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot be read";
        return false;
    }
    struct stat st {};
    // No FileSource owns the descriptor yet, so this path has to close it by hand.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        error = "cannot be read";
        return false;
    }
    // From here the source owns the descriptor: any failing return below closes it, and on success
    // the pages keep it open.
    auto source = std::make_shared<const FileSource>(fd, static_cast<std::size_t>(st.st_size));
    char magic[sizeof kTrackerFileMagic] = {};
    if (!source->ReadAt(0, magic, sizeof magic) || std::memcmp(magic, kTrackerFileMagic, sizeof magic) != 0) {
        error = "not a built tracker data file";
        return false;
    }
    return ReadPages(source, out, error);
}

namespace {

bool ReadPages(const std::shared_ptr<const TrackerFileSource>& source, std::vector<PageModel>& out, std::string& error) {
    Reader r(*source);
    char magic[sizeof kTrackerFileMagic];
    std::uint32_t version = 0, count = 0;
    // Only steps over the magic, which both callers have already compared.
    r.Raw(magic, sizeof magic);
    if (!r.U32(version)) {
        error = "the file is cut short";
        return false;
    }
    // Checked before anything else is read, since another version may lay out its fields
    // differently.
    if (version != kTrackerFileVersion) {
        error = "format version " + std::to_string(version) + " is not supported (this build reads version " +
                std::to_string(kTrackerFileVersion) + "; rebuild it with `arbook tracker build`)";
        return false;
    }
    const auto damaged = [&](const std::string& what) {
        error = "the file is damaged or cut short (" + what + ")";
        return false;
    };
    // The upper limit also bounds the reserve below. A file without pages counts as damaged.
    if (!r.U32(count) || count == 0 || count > 100000) return damaged("page count");
    // Pages gather here and reach out only after the end mark has matched, so a failure leaves out
    // as it was.
    std::vector<PageModel> pages;
    pages.reserve(count);
    std::string head, block;
    for (std::uint32_t i = 0; i < count; ++i) {
        PageModel p;
        std::uint32_t levels = 0, nkp = 0;
        if (!r.Bytes(p.name) || p.name.empty() || !r.F32(p.sizeMetres.width) || !r.F32(p.sizeMetres.height) ||
            !r.F32(p.textureScore) || !r.U32(levels) || levels == 0 || levels > 16)
            return damaged("page " + std::to_string(i + 1));
        // Written as a negated test so that NaN, which compares false with everything, is refused
        // as well.
        if (!(p.sizeMetres.width > 0 && p.sizeMetres.height > 0)) return damaged("page \"" + p.name + "\" size");
        // Each level half the one before (cv::pyrDown's sizes), as the pictures' headers must say.
        cv::Size expected;
        for (std::uint32_t l = 0; l < levels; ++l) {
            std::size_t at = 0, n = 0;
            cv::Size size;
            // Filled again for every level because Span may have shrunk it; 33 bytes are what
            // GreyPngSize needs.
            head.assign(33, '\0');
            if (!r.Span(at, n, head) || !GreyPngSize(head, size) || (l > 0 && size != expected))
                return damaged("page \"" + p.name + "\" picture");
            if (l == 0) p.encodedSize = size;
            // Halves round up: 640x481 is followed by 320x241 and then 160x121.
            expected = cv::Size((size.width + 1) / 2, (size.height + 1) / 2);
            p.encodedLevels.emplace_back(at, n);
        }
        // The limit keeps the keypoint block to 100000 * 24 bytes, 2.4 MB.
        if (!r.U32(nkp) || nkp > 100000) return damaged("page \"" + p.name + "\" features");
        // Keypoints as x, y, size, angle, response (f32) and octave (i32), then the descriptors: one read each.
        block.resize(std::size_t{nkp} * 24);
        if (!r.Raw(block.data(), block.size())) return damaged("page \"" + p.name + "\" features");
        p.keypoints.resize(nkp);
        for (std::uint32_t k = 0; k < nkp; ++k) {
            float f[5];
            std::int32_t octave;
            // Copied out because the block is plain bytes: five floats fill the first 20 and the
            // octave the last 4.
            std::memcpy(f, block.data() + k * 24, 20);
            std::memcpy(&octave, block.data() + k * 24 + 20, 4);
            p.keypoints[k] = cv::KeyPoint(cv::Point2f(f[0], f[1]), f[2], f[3], f[4], octave);
        }
        p.descriptors.create(static_cast<int>(nkp), 32, CV_8U);
        // A page without keypoints has an empty matrix with nothing to read into.
        if (nkp > 0 && !r.Raw(p.descriptors.data, std::size_t{nkp} * 32)) return damaged("page \"" + p.name + "\" features");
        // The offsets noted above mean something only in this source, so the page must hold it
        // along with them.
        p.encoded = source;
        pages.push_back(std::move(p));
    }
    std::uint32_t end = 0;
    // Bytes after the end mark are refused too, so a file with anything appended does not load.
    if (!r.U32(end) || end != kEndMark || !r.AtEnd()) return damaged("end mark");
    for (auto& p : pages) out.push_back(std::move(p));
    return true;
}

}  // namespace

std::size_t PagePyramidLevels(const PageModel& page) {
    return page.pyramid.empty() ? page.encodedLevels.size() : page.pyramid.size();
}

cv::Mat PagePyramidLevel(const PageModel& page, std::size_t level) {
    // A resident level shares its pixels with the page, so drawing on it would change the model; a
    // decoded one belongs to the caller.
    if (!page.pyramid.empty()) return level < page.pyramid.size() ? page.pyramid[level] : cv::Mat();
    return DecodeLevel(page, level);
}

std::vector<cv::Mat> PagePyramid(const PageModel& page) {
    // Copies only the matrix headers; the pixels stay shared with the page.
    if (!page.pyramid.empty()) return page.pyramid;
    std::vector<cv::Mat> levels;
    for (std::size_t l = 0; l < page.encodedLevels.size(); ++l) {
        cv::Mat level = DecodeLevel(page, l);
        if (level.empty()) break;
        levels.push_back(std::move(level));
    }
    return levels;
}

}  // namespace arbook
