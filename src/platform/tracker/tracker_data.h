#pragma once
// Tracker data: the targets (printed pages) the tracker can recognise, read from our own JSON files.
//
//   {"format": 1,
//    "targets": [{"name": "Page1", "image": "images/page1.png", "size": [0.21, 0.297]}, ...]}
//
// name: unique target name (the key the page's target handler carries); image: the page picture, relative to
// the file's own folder (or absolute); size: the printed page's width and height in metres, both above 0.
// docs/tracker.md describes the format in full.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace arbook {

struct PageModel;
constexpr int kTrackerDataFormatVersion = 1;

struct TargetDefinition {
    int id = 0;                       // given when loaded: 1, 2, ... in load order
    std::string name;
    std::string image;                // as written in the file
    std::filesystem::path imagePath;  // resolved against the file's folder
    Vec2 size{0, 0};                  // metres
    std::string file;                 // the tracker data file it came from
    // The page's built model, when it came from a built tracker data file (tracker_file.h); otherwise the
    // image-recognition backend builds it from the picture.
    std::shared_ptr<const PageModel> model;
};

// Parse one tracker data file's text. False with "line N: what is wrong" (nothing is added to out).
// baseDir resolves relative image paths; file is recorded in each definition.
bool ParseTrackerData(const std::string& text, const std::filesystem::path& baseDir, const std::string& file,
                      std::vector<TargetDefinition>& out, std::string& error);

// The targets of every loaded tracker data file.
class TrackerDatabase {
public:
    // Add a file's targets, numbering them. A name some earlier file already holds is skipped with a warning
    // (the first file keeps it). Returns how many were added.
    int Add(std::vector<TargetDefinition> targets);
    const TargetDefinition* Find(const std::string& name) const;
    const std::vector<TargetDefinition>& targets() const { return targets_; }
    bool empty() const { return targets_.empty(); }
    void Clear();

private:
    std::vector<TargetDefinition> targets_;
    int nextId_ = 1;
};

}  // namespace arbook
