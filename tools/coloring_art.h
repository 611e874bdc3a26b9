#pragma once
// Coloring pages, drawn: a printed outline drawing (a house, or a rocket) and the same drawing colored in as
// a child would, with crayon-soft edges, set in the middle of a busy printed page the tracker recognises by
// its border. Used by tools/make_coloring_pages.cpp (the content's pages), the capture tests and benchmarks.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/tracker/page_art.h"

namespace arbook::coloring_art {

enum class Drawing { House, Rocket };

// The drawing alone, 8-bit BGR, size x size: outlines on cream, or colored in.
inline cv::Mat DrawingPicture(int size, Drawing drawing, bool colored) {
    const double s = size / 640.0;
    const cv::Scalar paper(225, 240, 250), ink(30, 30, 30);
    cv::Mat page(size, size, CV_8UC3, paper);
    auto at = [s](int x, int y) { return cv::Point(static_cast<int>(x * s), static_cast<int>(y * s)); };
    auto r = [s](int v) { return static_cast<int>(v * s); };
    const int outline = std::max(2, r(10));
    auto fill = [&](const cv::Scalar& c) { return colored ? c : paper; };
    if (drawing == Drawing::House) {
        const std::vector<cv::Point> roof = {at(130, 300), at(275, 170), at(420, 300)};
        cv::rectangle(page, at(0, 520), at(640, 640), fill({90, 200, 120}), cv::FILLED);
        cv::rectangle(page, at(150, 300), at(400, 520), fill({60, 90, 220}), cv::FILLED);
        cv::fillConvexPoly(page, roof, fill({40, 40, 160}));
        cv::rectangle(page, at(240, 400), at(310, 520), fill({30, 120, 160}), cv::FILLED);
        cv::circle(page, at(500, 150), r(70), fill({40, 210, 250}), cv::FILLED);
        cv::rectangle(page, at(470, 380), at(510, 520), fill({30, 70, 110}), cv::FILLED);
        cv::circle(page, at(490, 330), r(80), fill({60, 180, 60}), cv::FILLED);
        cv::rectangle(page, at(180, 330), at(225, 375), fill({230, 200, 120}), cv::FILLED);
        cv::line(page, at(0, 520), at(640, 520), ink, outline);
        cv::rectangle(page, at(150, 300), at(400, 520), ink, outline);
        cv::polylines(page, roof, true, ink, outline);
        cv::rectangle(page, at(240, 400), at(310, 520), ink, outline);
        cv::circle(page, at(500, 150), r(70), ink, outline);
        cv::rectangle(page, at(470, 380), at(510, 520), ink, outline);
        cv::circle(page, at(490, 330), r(80), ink, outline);
        cv::rectangle(page, at(180, 330), at(225, 375), ink, outline);
    } else {
        const std::vector<cv::Point> body = {at(270, 140), at(320, 60), at(370, 140), at(370, 470), at(270, 470)};
        const std::vector<cv::Point> left = {at(270, 360), at(200, 480), at(270, 470)};
        const std::vector<cv::Point> right = {at(370, 360), at(440, 480), at(370, 470)};
        const std::vector<cv::Point> flame = {at(285, 470), at(320, 590), at(355, 470)};
        cv::fillPoly(page, std::vector<std::vector<cv::Point>>{body}, fill({60, 60, 220}));
        cv::fillConvexPoly(page, left, fill({200, 120, 40}));
        cv::fillConvexPoly(page, right, fill({200, 120, 40}));
        cv::fillConvexPoly(page, flame, fill({30, 170, 250}));
        cv::circle(page, at(320, 230), r(38), fill({240, 220, 140}), cv::FILLED);
        for (const auto& star : {at(120, 120), at(520, 180), at(150, 420), at(510, 470)})
            cv::circle(page, star, r(22), fill({60, 230, 250}), cv::FILLED);
        cv::polylines(page, body, true, ink, outline);
        cv::polylines(page, left, true, ink, outline);
        cv::polylines(page, right, true, ink, outline);
        cv::polylines(page, flame, true, ink, outline);
        cv::circle(page, at(320, 230), r(38), ink, outline);
        for (const auto& star : {at(120, 120), at(520, 180), at(150, 420), at(510, 470)})
            cv::circle(page, star, r(22), ink, outline);
    }
    // Crayon and print are soft at the edges.
    cv::GaussianBlur(page, page, cv::Size(0, 0), 2.5 * s);
    return page;
}

// The printed A4 page (0.21 x 0.297 m) is `width` pixels wide; the drawing is a square of `kDrawingMetres`
// in its middle.
inline constexpr float kPageWidthMetres = 0.21f, kPageHeightMetres = 0.297f, kDrawingMetres = 0.14f;

inline cv::Rect DrawingRect(const cv::Size& page) {
    const int side = static_cast<int>(page.width * kDrawingMetres / kPageWidthMetres + 0.5f);
    return {(page.width - side) / 2, (page.height - side) / 2, side, side};
}

inline cv::Mat PagePicture(std::uint32_t seed, Drawing drawing, bool colored, int width = 640) {
    PageArtOptions options;
    options.width = width;
    cv::Mat page = DrawPageArt(seed, options);
    const cv::Rect area = DrawingRect(page.size());
    // A plain margin around the drawing, as printed coloring pages have.
    const int margin = width / 40;
    cv::rectangle(page, area + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin), cv::Scalar(225, 240, 250),
                  cv::FILLED);
    cv::Mat art;
    cv::resize(DrawingPicture(640, drawing, colored), art, area.size(), 0, 0, cv::INTER_AREA);
    art.copyTo(page(area));
    return page;
}

}  // namespace arbook::coloring_art
