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
        if (n > s_.size() - pos_) return false;
        std::memcpy(p, s_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool U32(std::uint32_t& v) { return Raw(&v, 4); }
    bool F32(float& v) { return Raw(&v, 4); }
    bool I32(std::int32_t& v) { return Raw(&v, 4); }
    bool Bytes(std::string& v) {
        std::size_t at = 0, n = 0;
        if (!Span(at, n)) return false;
        v.assign(s_.data() + at, n);
        return true;
    }
    // A counted blob left where it is: its offset and length.
    bool Span(std::size_t& at, std::size_t& n) {
        std::uint32_t count;
        if (!U32(count) || count > s_.size() - pos_) return false;
        at = pos_, n = count;
        pos_ += count;
        return true;
    }
    // `n` bytes left where they are: their offset.
    bool Skip(std::size_t n, std::size_t& at) {
        if (n > s_.size() - pos_) return false;
        at = pos_;
        pos_ += n;
        return true;
    }
    bool AtEnd() const { return pos_ == s_.size(); }

private:
    const std::string& s_;
    std::size_t pos_ = 0;
};

// The size an 8-bit grey PNG declares, from its header; false for anything else.
bool GreyPngSize(const std::string& s, std::size_t at, std::size_t n, cv::Size& size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n < 33 || std::memcmp(s.data() + at, kSignature, 8) != 0 || std::memcmp(s.data() + at + 12, "IHDR", 4) != 0)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at + 16);
    const auto be = [](const unsigned char* b) { return (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]; };
    const int w = be(p), h = be(p + 4);
    if (w <= 0 || h <= 0 || w > 100000 || h > 100000 || p[8] != 8 || p[9] != 0) return false;
    size = cv::Size(w, h);
    return true;
}

cv::Mat DecodeLevel(const PageModel& page, std::size_t level) {
    if (level >= page.encodedLevels.size() || !page.encodedBytes) return {};
    const auto [at, n] = page.encodedLevels[level];
    const cv::Mat png(1, static_cast<int>(n), CV_8U, const_cast<char*>(page.encodedBytes->data() + at));
    return cv::imdecode(png, cv::IMREAD_GRAYSCALE);
}

constexpr std::uint32_t kEndMark = 0x444e4521;  // "!END"

}  // namespace

bool IsBuiltTrackerFile(const std::string& bytes) {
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
        if (p.pyramid.empty()) {
            for (const auto& [at, n] : p.encodedLevels) w.Bytes(p.encodedBytes->data() + at, n);
        }
        for (const cv::Mat& level : p.pyramid) {
            std::vector<uchar> png;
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
        for (int r = 0; r < p.descriptors.rows; ++r) w.Raw(p.descriptors.ptr(r), 32);
    }
    w.U32(kEndMark);
    return WriteFileAtomically(path, w.out, error);
}

bool ReadTrackerFile(std::shared_ptr<const std::string> shared, std::vector<PageModel>& out, std::string& error) {
    const std::string& bytes = *shared;
    if (!IsBuiltTrackerFile(bytes)) {
        error = "not a built tracker data file";
        return false;
    }
    Reader r(bytes);
    char magic[sizeof kTrackerFileMagic];
    std::uint32_t version = 0, count = 0;
    r.Raw(magic, sizeof magic);
    if (!r.U32(version)) {
        error = "the file is cut short";
        return false;
    }
    if (version != kTrackerFileVersion) {
        error = "format version " + std::to_string(version) + " is not supported (this build reads version " +
                std::to_string(kTrackerFileVersion) + "; rebuild it with `arbook tracker build`)";
        return false;
    }
    const auto damaged = [&](const std::string& what) {
        error = "the file is damaged or cut short (" + what + ")";
        return false;
    };
    if (!r.U32(count) || count == 0 || count > 100000) return damaged("page count");
    std::vector<PageModel> pages;
    pages.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        PageModel p;
        std::uint32_t levels = 0, nkp = 0;
        if (!r.Bytes(p.name) || p.name.empty() || !r.F32(p.sizeMetres.width) || !r.F32(p.sizeMetres.height) ||
            !r.F32(p.textureScore) || !r.U32(levels) || levels == 0 || levels > 16)
            return damaged("page " + std::to_string(i + 1));
        if (!(p.sizeMetres.width > 0 && p.sizeMetres.height > 0)) return damaged("page \"" + p.name + "\" size");
        // Each level half the one before (cv::pyrDown's sizes), as the pictures' headers must say.
        cv::Size expected;
        for (std::uint32_t l = 0; l < levels; ++l) {
            std::size_t at = 0, n = 0;
            cv::Size size;
            if (!r.Span(at, n) || !GreyPngSize(bytes, at, n, size) || (l > 0 && size != expected))
                return damaged("page \"" + p.name + "\" picture");
            if (l == 0) p.encodedSize = size;
            expected = cv::Size((size.width + 1) / 2, (size.height + 1) / 2);
            p.encodedLevels.emplace_back(at, n);
        }
        if (!r.U32(nkp) || nkp > 100000) return damaged("page \"" + p.name + "\" features");
        p.keypoints.resize(nkp);
        for (cv::KeyPoint& k : p.keypoints)
            if (!r.F32(k.pt.x) || !r.F32(k.pt.y) || !r.F32(k.size) || !r.F32(k.angle) || !r.F32(k.response) ||
                !r.I32(k.octave))
                return damaged("page \"" + p.name + "\" features");
        std::size_t at = 0;
        if (!r.Skip(std::size_t{nkp} * 32, at)) return damaged("page \"" + p.name + "\" features");
        // Read in place: the bytes outlive the page (it holds them).
        if (nkp > 0) p.descriptors = cv::Mat(static_cast<int>(nkp), 32, CV_8U, const_cast<char*>(bytes.data() + at));
        p.encodedBytes = shared;
        pages.push_back(std::move(p));
    }
    std::uint32_t end = 0;
    if (!r.U32(end) || end != kEndMark || !r.AtEnd()) return damaged("end mark");
    for (auto& p : pages) out.push_back(std::move(p));
    return true;
}

bool ReadTrackerFile(const std::string& bytes, std::vector<PageModel>& out, std::string& error) {
    return ReadTrackerFile(std::make_shared<const std::string>(bytes), out, error);
}

std::size_t PagePyramidLevels(const PageModel& page) {
    return page.pyramid.empty() ? page.encodedLevels.size() : page.pyramid.size();
}

cv::Mat PagePyramidLevel(const PageModel& page, std::size_t level) {
    if (!page.pyramid.empty()) return level < page.pyramid.size() ? page.pyramid[level] : cv::Mat();
    return DecodeLevel(page, level);
}

std::vector<cv::Mat> PagePyramid(const PageModel& page) {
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
