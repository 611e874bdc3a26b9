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
// Decode a file's bytes; false with a reason (a wrong version, a cut or damaged file), nothing added.
bool ReadTrackerFile(const std::string& bytes, std::vector<PageModel>& out, std::string& error);

}  // namespace arbook
