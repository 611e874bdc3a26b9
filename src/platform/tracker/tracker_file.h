#pragma once
// The built tracker data file (`arbook tracker build`): every page's model in one binary file, so the tracker
// starts without looking at pictures. docs/tracker.md describes the layout byte by byte.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/tracker/page_model.h"

namespace arbook {

constexpr char kTrackerFileMagic[8] = {'A', 'R', 'B', 'K', 'T', 'R', 'K', '\n'};
constexpr unsigned kTrackerFileVersion = 1;

// True when the bytes start like a built tracker data file.
bool IsBuiltTrackerFile(const std::string& bytes);

// Write the models; false with a reason.
bool WriteTrackerFile(const std::string& path, const std::vector<PageModel>& pages, std::string& error);
// The bytes of a built tracker data file: held in memory, or the file itself, read where needed (safe from
// several threads).
class TrackerFileSource {
public:
    virtual ~TrackerFileSource() = default;
    virtual std::size_t size() const = 0;
    // Exactly `n` bytes from `at`; false when they cannot be read.
    virtual bool ReadAt(std::size_t at, void* out, std::size_t n) const = 0;
};

// Decode a file's bytes; false with a reason (a wrong version, a cut or damaged file), nothing added. The pages'
// pictures are left in the bytes (the pages share them, PageModel::encoded); their headers are checked now,
// their pixels when first decoded.
bool ReadTrackerFile(const std::string& bytes, std::vector<PageModel>& out, std::string& error);
// The same from the file itself, which stays open while its pages live: only the features are read now, each
// page's pictures when the page is needed.
bool ReadTrackerFileAt(const std::filesystem::path& path, std::vector<PageModel>& out, std::string& error);

// A page's grey pyramid, level 0 first: the resident one, or decoded from the built file's pictures. A level
// that does not decode ends the pyramid there (empty for a damaged level 0).
std::vector<cv::Mat> PagePyramid(const PageModel& page);
std::size_t PagePyramidLevels(const PageModel& page);
// One level of it (empty if there is no such level or it does not decode).
cv::Mat PagePyramidLevel(const PageModel& page, std::size_t level);

}  // namespace arbook
