#pragma once
// Lookup textures for models that wear a coloring capture. A coloring model's texture coordinates are the
// drawing's own (the capture of the drawing is its texture); a part of the model that the page does not show
// (a back, a side) has its coordinates beside the drawn region it belongs to, where the page is plain
// paper. The lookup says, for every texel of the model's texture space, where in the capture to sample:
// a texel well inside a printed region samples itself; one on an outline or on the paper around the
// drawing's regions takes its colour from the nearest region, from well inside it, so no model texel ever
// shows a line or the bare page.
//
// Printed regions are the paper areas enclosed by the drawing's lines: the connected non-ink areas that do
// not reach the drawing's edge (the paper around the figures does).
//
// Format (an RGBA PNG, rows top first like the drawing, sampled nearest): each texel holds the displacement
// from its own texture coordinate to the one to sample, per axis 16 bits, value = round(d * 32767) + 32768
// for d in -1..1, high byte first: u in R and G, v in B and A (texture coordinates with (0, 0) bottom-left).
// No displacement (0x80 0x00) samples exactly where the model's own coordinate points, so the printed parts
// keep the capture's full resolution. Used by tools/make_coloring_lookup.cpp and the tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace arbook::coloring_lookup {

inline constexpr int kZero = 32768, kScale = 32767;

// The texture coordinate of the middle of texel (col, row) of a cols x rows picture (row 0 at the top,
// (0, 0) bottom-left).
inline cv::Vec2f TexelCentre(int col, int row, int cols, int rows) {
    return {(static_cast<float>(col) + 0.5f) / static_cast<float>(cols),
            1.0f - (static_cast<float>(row) + 0.5f) / static_cast<float>(rows)};
}

// The printed regions of a drawing (8-bit BGR or grey): 255 inside a region, 0 on ink and on the paper
// that reaches the drawing's edge. Ink is darker than `inkLevel`.
inline cv::Mat PrintedRegions(const cv::Mat& drawing, int inkLevel = 128) {
    cv::Mat grey;
    if (drawing.channels() == 1) grey = drawing;
    else cv::cvtColor(drawing, grey, drawing.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    cv::Mat paper = grey >= inkLevel;
    cv::Mat labels;
    const int count = cv::connectedComponents(paper, labels, 4, CV_32S);
    std::vector<bool> open(static_cast<std::size_t>(count), false);
    open[0] = true;  // the ink
    const auto mark = [&](int x, int y) { open[static_cast<std::size_t>(labels.at<int>(y, x))] = true; };
    for (int x = 0; x < labels.cols; ++x) mark(x, 0), mark(x, labels.rows - 1);
    for (int y = 0; y < labels.rows; ++y) mark(0, y), mark(labels.cols - 1, y);
    cv::Mat regions(labels.size(), CV_8U);
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x)
            regions.at<std::uint8_t>(y, x) = open[static_cast<std::size_t>(labels.at<int>(y, x))] ? 0 : 255;
    return regions;
}

// Where every texel of a size x size lookup samples (CV_32FC2, texture coordinates, (0, 0) bottom-left;
// row 0 is the top). `regions` is PrintedRegions over the model's whole texture space. A texel more than
// `margin` (in the regions' pixels) inside a region samples itself (a region too narrow for the margin
// keeps its inner half); any other belongs to the region nearest to it and samples the nearest point of
// that region's inner half, which a capture a little off the page still finds inside. Empty when there
// is no region.
inline cv::Mat Targets(const cv::Mat& regions, int size, double margin) {
    cv::Mat inside, labels;
    cv::distanceTransform(regions, inside, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    const int count = cv::connectedComponents(regions, labels, 4, CV_32S);
    std::vector<float> deepest(static_cast<std::size_t>(count), 0.0f);
    for (int y = 0; y < regions.rows; ++y)
        for (int x = 0; x < regions.cols; ++x) {
            float& d = deepest[static_cast<std::size_t>(labels.at<int>(y, x))];
            d = std::max(d, inside.at<float>(y, x));
        }
    // The zeros of `source` are the points of `label` (any region: 0) deeper than `depth` of its deepest
    // (and than the margin); the nearest of them to every pixel, as a point.
    struct Nearest {
        cv::Mat index;                  // per pixel: 1 + the index of its nearest point
        std::vector<cv::Point> points;  // DIST_LABEL_PIXEL numbers the zeros in row order, from 1
    };
    const auto nearestOf = [&](int label, double depth) {
        Nearest n;
        cv::Mat source(regions.size(), CV_8U);
        for (int y = 0; y < regions.rows; ++y)
            for (int x = 0; x < regions.cols; ++x) {
                const int l = labels.at<int>(y, x);
                const double half = 0.5 * deepest[static_cast<std::size_t>(l)];
                const double need = std::max(std::min(margin, half), depth * half * 2);
                const bool in = l != 0 && (label == 0 || l == label) && inside.at<float>(y, x) > need;
                source.at<std::uint8_t>(y, x) = in ? 0 : 255;
                if (in) n.points.emplace_back(x, y);
            }
        cv::Mat distance;
        if (!n.points.empty())
            cv::distanceTransform(source, distance, n.index, cv::DIST_L2, cv::DIST_MASK_5, cv::DIST_LABEL_PIXEL);
        return n;
    };
    const Nearest well = nearestOf(0, 0.0);
    if (well.points.empty()) return {};
    std::vector<Nearest> inner(static_cast<std::size_t>(count));  // per region, made when first needed
    cv::Mat targets(size, size, CV_32FC2);
    const double w = regions.cols, h = regions.rows;
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            const cv::Vec2f centre = TexelCentre(col, row, size, size);
            const float u = centre[0], v = centre[1];
            const int x = std::clamp(static_cast<int>(u * w), 0, regions.cols - 1);
            const int y = std::clamp(static_cast<int>((1.0f - v) * h), 0, regions.rows - 1);
            cv::Vec2f& t = targets.at<cv::Vec2f>(row, col);
            const cv::Point p = well.points[static_cast<std::size_t>(well.index.at<int>(y, x) - 1)];
            if (p == cv::Point(x, y)) {
                t = {u, v};
                continue;
            }
            const int region = labels.at<int>(p);
            Nearest& n = inner[static_cast<std::size_t>(region)];
            if (n.points.empty()) n = nearestOf(region, 0.5);
            const cv::Point q = n.points[static_cast<std::size_t>(n.index.at<int>(y, x) - 1)];
            t = {static_cast<float>((q.x + 0.5) / w), static_cast<float>(1.0 - (q.y + 0.5) / h)};
        }
    return targets;
}

// The targets for a printed drawing (the page's drawing square): 2% of the drawing inside a region, where
// the line's soft edge, blurred further by the camera, is left behind, plus what a model texel sampled
// anywhere within its lookup texel adds.
inline cv::Mat DrawingTargets(const cv::Mat& drawing, int size) {
    return Targets(PrintedRegions(drawing), size, 0.02 * drawing.cols + 0.75 * drawing.cols / size);
}

// One displacement component as its 16-bit value.
inline int EncodeComponent(float d) {
    return std::clamp(static_cast<int>(std::lround(d * kScale)) + kZero, 1, 65535);
}
inline float DecodeComponent(int value) { return static_cast<float>(value - kZero) / kScale; }

// The lookup picture of Targets, 8-bit BGRA (as cv::imwrite takes it), in the format above.
inline cv::Mat Encode(const cv::Mat& targets) {
    cv::Mat out(targets.size(), CV_8UC4);
    for (int row = 0; row < targets.rows; ++row)
        for (int col = 0; col < targets.cols; ++col) {
            const cv::Vec2f t = targets.at<cv::Vec2f>(row, col) - TexelCentre(col, row, targets.cols, targets.rows);
            const int du = EncodeComponent(t[0]), dv = EncodeComponent(t[1]);
            // BGRA: B, G, R, A = v high, u low, u high, v low.
            out.at<cv::Vec4b>(row, col) = {static_cast<std::uint8_t>(dv >> 8), static_cast<std::uint8_t>(du & 255),
                                           static_cast<std::uint8_t>(du >> 8), static_cast<std::uint8_t>(dv & 255)};
        }
    return out;
}

// Where the texel at (col, row) of an encoded lookup (8-bit BGRA) samples, in texture coordinates.
inline cv::Vec2f Decode(const cv::Mat& lookup, int col, int row) {
    const cv::Vec4b p = lookup.at<cv::Vec4b>(row, col);
    return TexelCentre(col, row, lookup.cols, lookup.rows) +
           cv::Vec2f(DecodeComponent(p[2] * 256 + p[1]), DecodeComponent(p[0] * 256 + p[3]));
}

// A triangle of a model in texture space ((0, 0) bottom-left).
using UvTriangle = std::array<cv::Point2f, 3>;

// A mesh's triangles in texture space, from its texture coordinates (anything with x and y) and indices; an
// index without a coordinate reads (0, 0).
template <class Uv>
std::vector<UvTriangle> Triangles(const std::vector<Uv>& uv, const std::vector<int>& indices) {
    std::vector<UvTriangle> out;
    const auto at = [&](int i) {
        const auto k = static_cast<std::size_t>(i);
        return k < uv.size() ? cv::Point2f(uv[k].x, uv[k].y) : cv::Point2f(0, 0);
    };
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        out.push_back({at(indices[i]), at(indices[i + 1]), at(indices[i + 2])});
    return out;
}

// How much of a part of the model samples itself: of the lookup texels its triangles cover, how many.
struct Coverage {
    int texels = 0;     // covered by the part
    int printed = 0;    // of them, well inside a printed region (sampling themselves)
    int outside = 0;    // triangles with a corner outside the texture (clamped to its edge)
};

inline Coverage Cover(const std::vector<UvTriangle>& triangles, const cv::Mat& targets) {
    Coverage c;
    const int size = targets.cols;
    cv::Mat covered = cv::Mat::zeros(targets.size(), CV_8U);
    for (const UvTriangle& t : triangles) {
        std::array<cv::Point, 3> pixels;
        bool out = false;
        for (std::size_t k = 0; k < 3; ++k) {
            out = out || t[k].x < 0 || t[k].x > 1 || t[k].y < 0 || t[k].y > 1;
            pixels[k] = {static_cast<int>(std::lround(t[k].x * size - 0.5)),
                         static_cast<int>(std::lround((1 - t[k].y) * size - 0.5))};
        }
        c.outside += out ? 1 : 0;
        cv::fillConvexPoly(covered, pixels.data(), 3, 255);
    }
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            if (!covered.at<std::uint8_t>(row, col)) continue;
            ++c.texels;
            if (targets.at<cv::Vec2f>(row, col) == TexelCentre(col, row, size, size)) ++c.printed;
        }
    return c;
}

}  // namespace arbook::coloring_lookup
