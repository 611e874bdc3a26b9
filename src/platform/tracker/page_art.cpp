/*
 * Pictures are drawn here from a seed alone: a page of shapes and text, a page built around a
 * photo, and a backdrop. Each public function starts its own cv::RNG, picks a tint with it and
 * passes it down through the helpers, so every draw moves the sequence on. Adding, removing or
 * reordering one draw therefore changes whatever is drawn after it for the same seed. Later
 * drawing covers earlier drawing, which is why the text lines follow the shapes.
 */
#include "platform/tracker/page_art.h"

#include <cmath>
#include <string>

#include <opencv2/imgproc.hpp>

namespace arbook {
namespace {

// The upper bound is exclusive: the defaults give 0 to 255 per channel, and 200, 256 gives pale
// paper.
cv::Scalar RandomColour(cv::RNG& rng, int lo = 0, int hi = 256) {
    return cv::Scalar(rng.uniform(lo, hi), rng.uniform(lo, hi), rng.uniform(lo, hi));
}

cv::Point RandomPoint(cv::RNG& rng, const cv::Rect& area) {
    return {rng.uniform(area.x, area.x + area.width), rng.uniform(area.y, area.y + area.height)};
}

// Words are picked by index over the list's length, so changing the list changes the pages of
// existing seeds.
const char* const kWords[] = {"sun", "moon", "rocket", "lion", "cave", "river", "planet", "star", "tree",
                              "whale", "robot", "comet", "sand", "fox", "cloud", "seed", "lab", "mars"};

// Shapes, dots and text inside `area`; `area` bounds centres, shapes may overlap its edges a little.
void DrawScene(cv::Mat& img, cv::RNG& rng, const cv::Rect& area, int shapes) {
    // Shape sizes scale with the image they are drawn on: 384 pixels wide gives 16. The floor of 4
    // keeps the random ranges below from being empty.
    const int unit = std::max(4, img.cols / 24);
    for (int i = 0; i < shapes; ++i) {
        const cv::Point c = RandomPoint(rng, area);
        const cv::Scalar colour = RandomColour(rng);
        switch (rng.uniform(0, 6)) {
            case 0:
                cv::circle(img, c, rng.uniform(unit / 2, unit * 3), colour, rng.uniform(0, 2) ? -1 : 3, cv::LINE_AA);
                break;
            case 1: {
                cv::RotatedRect r(c, cv::Size2f(rng.uniform(unit, unit * 5), rng.uniform(unit, unit * 4)),
                                  rng.uniform(0.f, 180.f));
                cv::Point2f p[4];
                r.points(p);
                std::vector<cv::Point> poly(p, p + 4);
                cv::fillConvexPoly(img, poly, colour, cv::LINE_AA);
                break;
            }
            case 2: {
                std::vector<cv::Point> poly;
                // The limit is drawn afresh on each pass, giving 3 to 5 corners. Drawing it once
                // before the loop would use fewer random numbers and alter the rest of the
                // picture.
                for (int k = 0; k < 3 + rng.uniform(0, 3); ++k)
                    poly.push_back(c + cv::Point(rng.uniform(-unit * 3, unit * 3), rng.uniform(-unit * 3, unit * 3)));
                cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, colour, cv::LINE_AA);
                break;
            }
            case 3:
                cv::line(img, c, RandomPoint(rng, area), colour, rng.uniform(1, 5), cv::LINE_AA);
                break;
            case 4: {
                std::string text = kWords[rng.uniform(0, static_cast<int>(std::size(kWords)))];
                // The point is the text's lower left corner, so a word can run past the area's
                // right side; OpenCV clips it at the image edge.
                cv::putText(img, text, c, rng.uniform(0, 8), unit / 14.0 + rng.uniform(0.2, 0.9), colour,
                            rng.uniform(1, 3), cv::LINE_AA);
                break;
            }
            default:
                for (int k = 0; k < 6; ++k)
                    cv::circle(img, c + cv::Point(rng.uniform(-unit * 2, unit * 2), rng.uniform(-unit * 2, unit * 2)),
                               rng.uniform(2, unit / 2 + 3), colour, -1, cv::LINE_AA);
        }
    }
}

}  // namespace

cv::Mat DrawPageArt(std::uint32_t seed, const PageArtOptions& options) {
    const int w = std::max(64, options.width);
    const int h = static_cast<int>(std::lround(w * 1.41421356));
    // Multiplying by an odd constant, wrapping at 32 bits, spreads neighbouring seeds apart
    // without making two of them equal.
    cv::RNG rng(0x9e3779b9u ^ (seed * 2654435761u));
    cv::Mat img(h, w, CV_8UC3, RandomColour(rng, 200, 256));
    // A frame, a title band and two text columns, like a printed page; the rest is the picture.
    cv::rectangle(img, cv::Rect(w / 40, w / 40, w - w / 20, h - w / 20), RandomColour(rng, 0, 120), 2, cv::LINE_AA);
    DrawScene(img, rng, cv::Rect(w / 10, h / 10, w * 8 / 10, h * 8 / 10), 70);
    for (int line = 0; line < 4; ++line) {
        std::string text;
        for (int k = 0; k < 3; ++k) text += std::string(kWords[rng.uniform(0, static_cast<int>(std::size(kWords)))]) + " ";
        cv::putText(img, text, cv::Point(w / 12, h - h / 6 + line * h / 28), cv::FONT_HERSHEY_SIMPLEX, w / 900.0,
                    cv::Scalar(30, 30, 30), 1, cv::LINE_AA);
    }
    if (options.variant != 0) {
        // A second generator serves the variant, so everything outside the quarter stays identical
        // to the page with variant 0.
        cv::RNG other(0x85ebca6bu ^ (options.variant * 2246822519u));
        // For a 384 x 543 page this starts at (192, 271) and measures 181 x 260, up to the frame
        // line.
        cv::Rect quarter(w / 2, h / 2, w / 2 - w / 40 - 2, h / 2 - w / 40 - 2);
        cv::Mat roi = img(quarter);
        // The roi shares its pixels with img, so this clears the quarter of the page itself,
        // including any text there.
        roi.setTo(RandomColour(other, 200, 256));
        cv::Mat local = roi;  // shapes drawn in the quarter's own coordinates stay inside it
        // The unit now comes from the quarter's width, 181 / 24 = 7 instead of 16, so these shapes
        // are smaller.
        DrawScene(local, other, cv::Rect(0, 0, quarter.width, quarter.height), 22);
    }
    return img;
}

cv::Mat DrawPhotoPage(const cv::Mat& photo, const cv::Rect2f& crop, std::uint32_t seed, const PageArtOptions& options) {
    const int w = std::max(64, options.width);
    const int h = static_cast<int>(std::lround(w * 1.41421356));
    // The constant differs from DrawPageArt's, so one seed gives the two kinds of page unrelated
    // art.
    cv::RNG rng(0x27d4eb2fu ^ (seed * 2654435761u));
    cv::Mat img(h, w, CV_8UC3, RandomColour(rng, 200, 256));
    cv::rectangle(img, cv::Rect(w / 40, w / 40, w - w / 20, h - w / 20), RandomColour(rng, 0, 120), 2, cv::LINE_AA);
    // On a 384 x 543 page the picture is 320 x 304 at (32, 38).
    const cv::Rect area(w / 12, h / 14, w - w / 6, h * 56 / 100);
    if (!photo.empty()) {
        // The crop, cut further to the picture's shape so the photo is not stretched.
        cv::Rect2f part(crop.x * photo.cols, crop.y * photo.rows, crop.width * photo.cols, crop.height * photo.rows);
        const float aspect = static_cast<float>(area.width) / area.height;
        // A crop too wide loses equal strips left and right, one too tall loses them top and
        // bottom. With an aspect of 1.05, a 1000 x 500 crop keeps about the middle 526 columns.
        if (part.width / part.height > aspect) {
            const float cut = part.height * aspect;
            part.x += (part.width - cut) / 2, part.width = cut;
        } else {
            const float cut = part.width / aspect;
            part.y += (part.height - cut) / 2, part.height = cut;
        }
        // Rounding, or a crop reaching outside the photo, could pass its edge, and taking such a
        // region would throw.
        const cv::Rect src = cv::Rect(part) & cv::Rect(0, 0, photo.cols, photo.rows);
        cv::Mat colour = photo;
        // Resize keeps the channel count, so the photo must be BGR like the page it is written
        // into.
        if (photo.channels() == 1) cv::cvtColor(photo, colour, cv::COLOR_GRAY2BGR);
        else if (photo.channels() == 4) cv::cvtColor(photo, colour, cv::COLOR_BGRA2BGR);
        if (!src.empty()) cv::resize(colour(src), img(area), area.size(), 0, 0, cv::INTER_AREA);
        cv::rectangle(img, area, cv::Scalar(20, 20, 20), 2, cv::LINE_AA);
    }
    // The art starts just under the picture and its centres stop above the text: 355 to 453 on a
    // 543 high page, with the first baseline at 476.
    const int below = area.y + area.height + h / 40;
    DrawScene(img, rng, cv::Rect(w / 10, below, w * 8 / 10, h - below - h / 6), 24);
    for (int line = 0; line < 3; ++line) {
        std::string text;
        for (int k = 0; k < 3; ++k) text += std::string(kWords[rng.uniform(0, static_cast<int>(std::size(kWords)))]) + " ";
        cv::putText(img, text, cv::Point(w / 12, h - h / 8 + line * h / 28), cv::FONT_HERSHEY_SIMPLEX, w / 900.0,
                    cv::Scalar(30, 30, 30), 1, cv::LINE_AA);
    }
    return img;
}

cv::Mat DrawBackdrop(std::uint32_t seed, int width, int height) {
    cv::RNG rng(0xc2b2ae35u ^ (seed * 374761393u));
    cv::Mat img(height, width, CV_8UC3, RandomColour(rng, 60, 160));
    // The gap is redrawn after each stripe, 3 to 8 pixels, so the stripes are uneven.
    for (int y = 0; y < height; y += rng.uniform(3, 9))
        cv::line(img, {0, y}, {width, y + rng.uniform(-20, 20)}, RandomColour(rng, 50, 170), rng.uniform(1, 4));
    // Radii run from 10 up to a fifth of each side, so width and height must be at least 50.
    for (int i = 0; i < 25; ++i)
        cv::ellipse(img, RandomPoint(rng, cv::Rect(0, 0, width, height)),
                    cv::Size(rng.uniform(10, width / 5), rng.uniform(10, height / 5)), rng.uniform(0, 180), 0, 360,
                    RandomColour(rng, 40, 200), -1, cv::LINE_AA);
    // With a zero kernel size OpenCV derives it from the sigma; the blur softens the hard stripe
    // edges.
    cv::GaussianBlur(img, img, cv::Size(0, 0), 1.5);
    return img;
}

}  // namespace arbook
