/*
 * Builds test material from seeds: a set of drawn pages with their models, and a camera script
 * that shows named pages one after another. The book's pictures and names fit what the synthetic
 * camera takes, so the two results can be used together.
 */
#include "platform/tracker/synthetic_book.h"

#include <opencv2/core.hpp>

#include "platform/tracker/page_art.h"

namespace arbook {

SyntheticBook MakeSyntheticBook(int count, std::uint32_t baseSeed, int nearDuplicates) {
    SyntheticBook book;
    const cv::Size2f a4(0.21f, 0.297f);
    for (int i = 0; i < count; ++i) {
        // With count 10 and nearDuplicates 2, i = 8 and 9 get the seeds of Page1 and Page2, and
        // variants 7008 and 7009 set them apart.
        const bool lookAlike = i >= count - nearDuplicates;
        PageArtOptions options;
        std::uint32_t seed = baseSeed + 1 + static_cast<std::uint32_t>(i);
        if (lookAlike) {
            seed = baseSeed + 1 + static_cast<std::uint32_t>(i - (count - nearDuplicates));
            options.variant = 7000 + static_cast<std::uint32_t>(i);
        }
        const std::string name = "Page" + std::to_string(i + 1);
        cv::Mat picture = DrawPageArt(seed, options);
        auto model = std::make_shared<PageModel>();
        std::string error;
        // A page whose model fails is left out of all three collections, so the book can hold
        // fewer than `count` pages, with a gap in the numbering.
        if (!BuildPageModel(picture, name, a4, *model, error)) continue;
        book.pictures[name] = {picture, a4};
        book.models.push_back(model);
        book.names.push_back(name);
    }
    return book;
}

SyntheticScript WanderingScript(const std::vector<std::string>& pages, std::uint32_t seed, double seconds,
                                const CameraEffects& e, double occludeShare) {
    SyntheticScript s;
    s.seed = seed;
    s.backdrop = seed;
    s.noise = e.noise, s.blur = e.blur, s.lighting = e.lighting, s.jpeg = e.jpeg;
    cv::RNG rng(seed * 7919u + 13);
    double t = 0;
    for (const std::string& name : pages) {
        SyntheticPageTrack track;
        track.target = name;
        const int keys = 4;
        for (int k = 0; k < keys; ++k) {
            SyntheticPose p;
            // Four keys spread over the clip, the last just before its end: for t = 0 and 3
            // seconds they fall at 0, 0.999, 1.998 and 2.997.
            p.at = t + seconds * k / (keys - 1) * 0.999;
            p.position = Vec3(static_cast<float>(rng.uniform(-0.04, 0.04)), static_cast<float>(rng.uniform(-0.03, 0.03)),
                              static_cast<float>(rng.uniform(0.33, 0.55)));
            p.rotation = Vec3(static_cast<float>(-90 + rng.uniform(-28.0, 28.0)), static_cast<float>(rng.uniform(-25.0, 25.0)),
                              static_cast<float>(rng.uniform(-30.0, 30.0)));
            track.keys.push_back(p);
        }
        if (occludeShare > 0) {
            SyntheticOcclusion o;
            o.target = name;
            // The hand arrives halfway through the clip: with 4 seconds and a share of 0.25 it
            // covers the page from second 2 to second 3 of it.
            o.from = t + seconds * 0.5;
            o.to = o.from + seconds * occludeShare;
            o.cover = 0.3;
            s.occlusions.push_back(o);
        }
        s.pages.push_back(track);
        t += seconds + 0.25;  // a moment with no page between clips
    }
    return s;
}

}  // namespace arbook
