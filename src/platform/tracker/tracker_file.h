#pragma once
// The built tracker data file (`arbook tracker build`): every page's model in one binary file, so the tracker
// starts without looking at pictures. docs/tracker.md describes the layout byte by byte.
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
// Decode a file's bytes; false with a reason (a wrong version, a cut or damaged file), nothing added. The
// pages' pictures stay encoded in the bytes, which the pages share (PageModel::encodedBytes); the descriptors
// are read in place there too. The pictures' headers are checked now, their pixels when first decoded.
bool ReadTrackerFile(std::shared_ptr<const std::string> bytes, std::vector<PageModel>& out, std::string& error);
bool ReadTrackerFile(const std::string& bytes, std::vector<PageModel>& out, std::string& error);

// A page's grey pyramid, level 0 first: the resident one, or decoded from the built file's pictures. A level
// that does not decode ends the pyramid there (empty for a damaged level 0).
std::vector<cv::Mat> PagePyramid(const PageModel& page);
std::size_t PagePyramidLevels(const PageModel& page);
// One level of it (empty if there is no such level or it does not decode).
cv::Mat PagePyramidLevel(const PageModel& page, std::size_t level);

}  // namespace arbook
