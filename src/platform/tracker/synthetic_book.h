#pragma once
// Books and camera runs made up from seeds, for tests, benchmarks and demos: pages drawn by page_art.h, their
// models, and camera scripts that hold each page in view under a wandering hand-held pose.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/tracker/page_model.h"
#include "platform/tracker/synthetic_camera.h"

namespace arbook {

struct SyntheticBook {
    std::map<std::string, SyntheticCamera::PagePicture> pictures;
    std::vector<std::shared_ptr<const PageModel>> models;  // in page order
    std::vector<std::string> names;
};

// `count` pages named "Page1".. drawn from seeds base+1..; the last `nearDuplicates` pages are look-alikes of
// the first ones (same picture, one quarter redrawn).
SyntheticBook MakeSyntheticBook(int count, std::uint32_t baseSeed = 100, int nearDuplicates = 0);

struct CameraEffects {
    double noise = 2.0, blur = 0.5, lighting = 0.1;
    int jpeg = 85;
};

// Every named page in turn, each for `seconds` (a quarter second of backdrop between), moving through random hand-held poses (0.3 to 0.55 m away,
// tilted up to about 30 degrees); `occludeShare` of each clip has a hand over part of the page.
SyntheticScript WanderingScript(const std::vector<std::string>& pages, std::uint32_t seed, double seconds,
                                const CameraEffects& effects, double occludeShare = 0.25);

}  // namespace arbook
