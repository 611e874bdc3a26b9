#pragma once
// Books and camera runs made up from seeds, for tests, benchmarks and demos: pages drawn by page_art.h, their
// models, and camera scripts that hold each page in view under a wandering hand-held pose.
#include <functional>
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

// The photographs large books make pages of: OpenCV's sample pictures, where they are installed (none where not).
std::vector<cv::Mat> SamplePhotos();

// A large book of `count` distinct pages named "Page1".., drawn one at a time and handed to `page` in order (so
// a thousand pictures are never held at once). One page in every 20 is a photograph made into a page (the left or
// right half of each of `photos` in turn, while they last); the others are drawn art from seeds base+1... A page
// too plain to track is drawn again from a further seed, so every page handed over can be modelled.
void DrawLargeBook(int count, std::uint32_t baseSeed, const std::vector<cv::Mat>& photos,
                   const std::function<void(const std::string& name, const cv::Mat& picture)>& page);

struct CameraEffects {
    double noise = 2.0, blur = 0.5, lighting = 0.1;
    int jpeg = 85;
};

// Every named page in turn, each for `seconds` (a quarter second of backdrop between), moving through random hand-held poses (0.3 to 0.55 m away,
// tilted up to about 30 degrees); `occludeShare` of each clip has a hand over part of the page.
SyntheticScript WanderingScript(const std::vector<std::string>& pages, std::uint32_t seed, double seconds,
                                const CameraEffects& effects, double occludeShare = 0.25);

}  // namespace arbook
