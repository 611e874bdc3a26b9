/*
 * Makes test material from seeds: books of pages with their models, long runs of pictures handed
 * over one at a time, and camera scripts that show pages in turn. Pictures are drawn or cut from
 * photographs, and those with too little texture are dropped or replaced. Scripts refer to pages
 * by name alone, so the camera needs the matching pictures beside them.
 */
#include "platform/tracker/synthetic_book.h"

#include <filesystem>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/page_art.h"

namespace arbook {

SyntheticBook MakeSyntheticBook(int count, std::uint32_t baseSeed, int nearDuplicates) {
    SyntheticBook book;
    const cv::Size2f a4(0.21f, 0.297f);
    for (int i = 0; i < count; ++i) {
        // The last pages reuse the first seeds: with count 10, base 100 and two look-alikes, Page9
        // and Page10 take seeds 101 and 102, those of Page1 and Page2, and differ by the variant.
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
        // A refused page still uses up its number, so names can have gaps and the book can hold
        // fewer than count pages; models and names keep matching index by index.
        if (!BuildPageModel(picture, name, a4, *model, error)) continue;
        book.pictures[name] = {picture, a4};
        book.models.push_back(model);
        book.names.push_back(name);
    }
    return book;
}

std::vector<cv::Mat> SamplePhotos() {
    // Photographs of distinct scenes only: the folder's stereo and sequence pairs would be look-alike pages.
    static const char* const kPhotos[] = {
        "HappyFish.jpg", "aero1.jpg", "apple.jpg", "baboon.jpg", "basketball1.png", "Blender_Suzanne1.jpg",
        "board.jpg", "box_in_scene.png", "building.jpg", "butterfly.jpg", "fruits.jpg", "graf1.png", "home.jpg",
        "leuvenA.jpg", "messi5.jpg", "orange.jpg", "rubberwhale1.png", "smarties.png", "squirrel_cls.jpg",
        "starry_night.jpg", "stuff.jpg", "aloeL.jpg", "ellipses.jpg", "notes.png", "sudoku.png"};
    const std::filesystem::path folder = "/usr/share/doc/opencv-doc/examples/data";
    std::vector<cv::Mat> photos;
    for (const char* name : kPhotos) {
        cv::Mat photo = cv::imread((folder / name).string(), cv::IMREAD_COLOR);
        if (!photo.empty()) photos.push_back(photo);
    }
    return photos;
}

void DrawLargeBook(int count, std::uint32_t baseSeed, const std::vector<cv::Mat>& photos,
                   const std::function<void(const std::string& name, const cv::Mat& picture)>& page) {
    std::uint32_t seed = baseSeed;
    std::size_t photo = 0;
    for (int i = 0; i < count; ++i) {
        cv::Mat picture;
        while (picture.empty()) {
            ++seed;
            // Pages 11, 31, 51 and so on take a photograph: counter 0 and 1 are the left and right
            // half of the first, 2 and 3 of the second. A half found too plain is used up too, and
            // the next try takes the one after it, or drawn art when none is left.
            if (i % 20 == 10 && photo < 2 * photos.size()) {
                const cv::Rect2f half(photo % 2 ? 0.5f : 0.f, 0.f, 0.5f, 1.f);
                picture = DrawPhotoPage(photos[photo / 2], half, seed);
                ++photo;
            } else {
                picture = DrawPageArt(seed);
            }
            cv::Mat grey;
            cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
            // Asks for 0.45, a margin above the 0.35 limit; an emptied picture sends the loop
            // round again with the next seed.
            if (TextureScore(grey) < kMinTextureScore + 0.1f) picture.release();
        }
        page("Page" + std::to_string(i + 1), picture);
    }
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
            // The four keys of a 2 second clip fall at 0, 0.666, 1.332 and 1.998; after its last
            // key the page is out of view.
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
            // The hand comes halfway: a 4 second clip with a share of 0.25 is covered from second
            // 2 to 3.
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
