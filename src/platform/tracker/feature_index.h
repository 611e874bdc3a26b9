#pragma once
// The nearest page features of a frame's features, among every loaded page's: locality-sensitive hashing of the
// 256-bit ORB descriptors. Each table keys a descriptor by a fixed random choice of its bits and keeps the rows
// of every key together (one array of row numbers, one of where each key's rows start), so a lookup reads a few
// short runs of rows whatever the page count, and the index costs 4 bytes per feature and table. Rows that land
// beside the query in no table are missed: a page in view has hundreds of features, and its votes survive that.
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace arbook {

struct FeatureMatch {
    int row = -1;       // the indexed descriptor's row
    int distance = 0;   // Hamming distance, bits
};

class FeatureIndex {
public:
    // Blocks of descriptors (CV_8U, 32 bytes a row, continuous), numbered one block after the other; they are
    // read where they are (not copied) and must outlive the index.
    explicit FeatureIndex(const std::vector<cv::Mat>& blocks);

    // The `k` nearest indexed rows to each query row with at most `maxDistance` bits apart, nearest first; a
    // query with fewer gets fewer. One list per query row.
    void Search(const cv::Mat& queries, int k, int maxDistance, std::vector<std::vector<FeatureMatch>>& out) const;

    std::size_t size() const { return rows_.size(); }
    std::size_t memoryBytes() const;

private:
    struct Table {
        std::vector<std::uint8_t> bits;      // which descriptor bits make the key, in order
        std::vector<std::uint32_t> start;    // key -> first position in rows (one more than the keys)
        std::vector<std::uint32_t> rows;     // indexed rows, grouped by key
    };
    std::uint32_t Key(const Table& t, const std::uint8_t* d) const;

    std::vector<const std::uint8_t*> rows_;  // row -> its descriptor
    std::vector<Table> tables_;
};

}  // namespace arbook
