/*
 * Stores page models as one binary string and reads them back. After the magic, version and page
 * count, each page holds its name, size, score, PNG pyramid levels, keypoints and descriptors, and
 * an end mark closes the file. Fields carry no tags, so the writer and the reader must keep the
 * same order and widths, and a changed layout needs a new version number. The reader checks every
 * length and count before using it and hands over pages only when the whole file has passed.
 */
#include "platform/tracker/tracker_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>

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
    // Writes the length first, so "abc" takes 7 bytes: 3 as four bytes, then the text. Raw adds no
    // length and suits only sizes the reader already knows.
    void Bytes(const void* p, std::size_t n) {
        U32(static_cast<std::uint32_t>(n));
        Raw(p, n);
    }
    void Raw(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
    std::string out;
};

class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}
    bool Raw(void* p, std::size_t n) {
        // Compares with what is left instead of adding to pos_, so a huge n cannot wrap around.
        // With 10 bytes and pos_ at 8, a request for 4 exceeds the 2 left and fails, moving
        // nothing.
        if (n > s_.size() - pos_) return false;
        std::memcpy(p, s_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool U32(std::uint32_t& v) { return Raw(&v, 4); }
    bool F32(float& v) { return Raw(&v, 4); }
    bool I32(std::int32_t& v) { return Raw(&v, 4); }
    bool Bytes(std::string& v) {
        std::uint32_t n;
        // The length is checked before the string is assigned, so a damaged one cannot cause a
        // huge allocation.
        if (!U32(n) || n > s_.size() - pos_) return false;
        v.assign(s_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool AtEnd() const { return pos_ == s_.size(); }

private:
    // Refers to the caller's bytes without copying them, so they must outlive the reader.
    const std::string& s_;
    std::size_t pos_ = 0;
};

constexpr std::uint32_t kEndMark = 0x444e4521;  // "!END"

}  // namespace

bool IsBuiltTrackerFile(const std::string& bytes) {
    // The size test comes first so that memcmp does not read past the end of a short input.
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
        w.U32(static_cast<std::uint32_t>(p.pyramid.size()));
        for (const cv::Mat& level : p.pyramid) {
            std::vector<uchar> png;
            // PNG is lossless, so an 8-bit grey level comes back pixel for pixel; 9 is the
            // strongest compression, paid for in writing time.
            cv::imencode(".png", level, png, {cv::IMWRITE_PNG_COMPRESSION, 9});
            w.Bytes(png.data(), png.size());
        }
        w.U32(static_cast<std::uint32_t>(p.keypoints.size()));
        for (const cv::KeyPoint& k : p.keypoints) {
            w.F32(k.pt.x);
            w.F32(k.pt.y);
            w.F32(k.size);
            w.F32(k.angle);
            w.F32(k.response);
            w.I32(k.octave);
        }
        // Goes row by row because a cv::Mat may pad its rows. No row count is written: the reader
        // expects one 32-byte row per keypoint, so the two numbers must match.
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
    Reader r(bytes);
    char magic[sizeof kTrackerFileMagic];
    std::uint32_t version = 0, count = 0;
    // Only moves past the magic; IsBuiltTrackerFile has already proved that these bytes are there.
    r.Raw(magic, sizeof magic);
    if (!r.U32(version)) {
        error = "the file is cut short";
        return false;
    }
    // Tested before any further field, since another version may lay out the rest differently.
    if (version != kTrackerFileVersion) {
        error = "format version " + std::to_string(version) + " is not supported (this build reads version " +
                std::to_string(kTrackerFileVersion) + "; rebuild it with `arbook tracker build`)";
        return false;
    }
    const auto damaged = [&](const std::string& what) {
        error = "the file is damaged or cut short (" + what + ")";
        return false;
    };
    // The upper limit stops a damaged count from driving a very long loop.
    if (!r.U32(count) || count == 0 || count > 100000) return damaged("page count");
    std::vector<PageModel> pages;
    for (std::uint32_t i = 0; i < count; ++i) {
        PageModel p;
        std::uint32_t levels = 0, nkp = 0;
        if (!r.Bytes(p.name) || p.name.empty() || !r.F32(p.sizeMetres.width) || !r.F32(p.sizeMetres.height) ||
            !r.F32(p.textureScore) || !r.U32(levels) || levels == 0 || levels > 16)
            return damaged("page " + std::to_string(i + 1));
        // Written as a negated "above 0" so that NaN is refused as well; a test for "0 or less"
        // would let it through.
        if (!(p.sizeMetres.width > 0 && p.sizeMetres.height > 0)) return damaged("page \"" + p.name + "\" size");
        for (std::uint32_t l = 0; l < levels; ++l) {
            std::string png;
            if (!r.Bytes(png)) return damaged("page \"" + p.name + "\" picture");
            cv::Mat level = cv::imdecode(cv::Mat(1, static_cast<int>(png.size()), CV_8U, png.data()), cv::IMREAD_GRAYSCALE);
            if (level.empty()) return damaged("page \"" + p.name + "\" picture");
            p.pyramid.push_back(level);
        }
        // A page may have no features, though it needs at least one level. The limit is tested
        // before anything is sized by it, which holds the descriptors to 100000 * 32 bytes, about
        // 3.2 MB a page.
        if (!r.U32(nkp) || nkp > 100000) return damaged("page \"" + p.name + "\" features");
        p.keypoints.resize(nkp);
        for (cv::KeyPoint& k : p.keypoints)
            if (!r.F32(k.pt.x) || !r.F32(k.pt.y) || !r.F32(k.size) || !r.F32(k.angle) || !r.F32(k.response) ||
                !r.I32(k.octave))
                return damaged("page \"" + p.name + "\" features");
        p.descriptors.create(static_cast<int>(nkp), 32, CV_8U);
        for (std::uint32_t k = 0; k < nkp; ++k)
            if (!r.Raw(p.descriptors.ptr(static_cast<int>(k)), 32)) return damaged("page \"" + p.name + "\" features");
        pages.push_back(std::move(p));
    }
    std::uint32_t end = 0;
    // Bytes after the end mark are refused too, so a file with anything appended does not load.
    if (!r.U32(end) || end != kEndMark || !r.AtEnd()) return damaged("end mark");
    for (auto& p : pages) out.push_back(std::move(p));
    return true;
}

}  // namespace arbook
