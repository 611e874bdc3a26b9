#pragma once
// Printed-page pictures drawn from a seed: shapes, stripes, dots and lines of text on a tinted paper, the kind
// of busy illustration a children's book page has. The same seed always draws the same page, so the content
// pages, the test pages and the benchmark's hundred pages need no stored pictures.
#include <cstdint>

#include <opencv2/core.hpp>

namespace arbook {

struct PageArtOptions {
    int width = 384;   // pixels; the height follows the A4 aspect (1 : 1.414)
    // 0 draws the page itself. Another value redraws one quarter of the page (the lower right) from this
    // variant seed: a near-duplicate page, as a book's left and right page of one spread often are.
    std::uint32_t variant = 0;
};

// An 8-bit BGR picture of the page.
cv::Mat DrawPageArt(std::uint32_t seed, const PageArtOptions& options = {});

// A photograph made into a printed page: the `crop` of the photo (shares of its width and height) fills a
// framed picture in the upper part of the page, with drawn art and lines of text from `seed` below it.
cv::Mat DrawPhotoPage(const cv::Mat& photo, const cv::Rect2f& crop, std::uint32_t seed, const PageArtOptions& options = {});

// A desk or floor behind the book: soft blotches and wood-like stripes, textured but unlike any page.
cv::Mat DrawBackdrop(std::uint32_t seed, int width, int height);

}  // namespace arbook
