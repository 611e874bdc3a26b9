// The hashed feature index: nearest rows found across blocks, near copies found among many, nothing beyond the
// distance asked for.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "platform/tracker/feature_index.h"

using namespace arbook;

namespace {

// A copy of a descriptor with `flips` distinct bits flipped.
cv::Mat Flipped(const cv::Mat& row, int flips, cv::RNG& rng) {
    cv::Mat out = row.clone();
    std::vector<int> bits(256);
    for (int i = 0; i < 256; ++i) bits[i] = i;
    for (int i = 0; i < flips; ++i) {
        std::swap(bits[i], bits[i + rng.uniform(0, 256 - i)]);
        out.at<uchar>(0, bits[i] >> 3) ^= static_cast<uchar>(1u << (bits[i] & 7));
    }
    return out;
}

TEST(FeatureIndex, FindsTheNearestRowsAmongManyAcrossBlocks) {
    // 40 blocks of 700 random descriptors: a thousand-page book's worth, in 40 pages' sizes.
    cv::RNG rng(7);
    std::vector<cv::Mat> blocks(40);
    for (cv::Mat& b : blocks) {
        b.create(700, 32, CV_8U);
        rng.fill(b, cv::RNG::UNIFORM, 0, 256);
    }
    FeatureIndex index(blocks);
    EXPECT_EQ(index.size(), 28000u);

    // Queries: exact copies, and copies 20 bits off (a feature seen again by a camera), of rows in any block.
    cv::Mat queries;
    std::vector<int> rows;
    for (int i = 0; i < 200; ++i) {
        const int block = rng.uniform(0, 40), row = rng.uniform(0, 700);
        queries.push_back(i % 2 ? Flipped(blocks[block].row(row), 20, rng) : blocks[block].row(row).clone());
        rows.push_back(block * 700 + row);
    }
    std::vector<std::vector<FeatureMatch>> found;
    index.Search(queries, 4, 60, found);
    ASSERT_EQ(found.size(), 200u);
    int near = 0;
    for (int i = 0; i < 200; ++i) {
        for (std::size_t k = 1; k < found[i].size(); ++k) EXPECT_LE(found[i][k - 1].distance, found[i][k].distance);
        for (const FeatureMatch& m : found[i]) EXPECT_LE(m.distance, 60);
        if (i % 2 == 0) {
            ASSERT_FALSE(found[i].empty()) << i;  // an exact copy shares every key
            EXPECT_EQ(found[i][0].row, rows[i]);
            EXPECT_EQ(found[i][0].distance, 0);
        } else if (!found[i].empty() && found[i][0].row == rows[i]) {
            EXPECT_EQ(found[i][0].distance, 20);
            ++near;
        }
    }
    // Random rows are about 128 bits apart: a row 20 bits off is found most of the time, never mistaken.
    EXPECT_GE(near, 70);
}

TEST(FeatureIndex, AnEmptyIndexFindsNothing) {
    FeatureIndex index(std::vector<cv::Mat>{});
    cv::Mat query(3, 32, CV_8U, cv::Scalar(5));
    std::vector<std::vector<FeatureMatch>> found;
    index.Search(query, 4, 70, found);
    ASSERT_EQ(found.size(), 3u);
    for (const auto& f : found) EXPECT_TRUE(f.empty());
}

}  // namespace
