#include "platform/tracker/feature_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace arbook {
namespace {

// Twelve tables of 17-bit keys: about five rows a key with 1000 pages, and a feature of a page in view
// (typically 20 to 45 bits from its page feature) shares a key in at least one table two times in three.
constexpr int kTables = 12;
constexpr int kKeyBits = 17;
// Rows read from one key at most. ORB's bits are not independent, so keys are far from evenly filled (in a
// thousand pages a lookup meets some seven times the even share); a key shared by a great many features says
// little of any one, and the other tables still find a row it holds. Halves the lookup's work.
constexpr std::uint32_t kMaxRowsPerKey = 32;

[[gnu::always_inline]] inline int Hamming(const std::uint8_t* a, const std::uint8_t* b) {
    int d = 0;
    for (int i = 0; i < 32; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        d += std::popcount(x ^ y);
    }
    return d;
}

}  // namespace

FeatureIndex::FeatureIndex(const std::vector<cv::Mat>& blocks) {
    for (const cv::Mat& b : blocks) {
        if (b.empty()) continue;
        CV_Assert(b.type() == CV_8U && b.cols == 32 && b.isContinuous());
        for (int r = 0; r < b.rows; ++r) rows_.push_back(b.ptr<std::uint8_t>(r));
    }
    cv::RNG rng(0x5bd1e995u);  // the same bits every run: lookups repeat exactly
    std::vector<int> all(256);
    std::iota(all.begin(), all.end(), 0);
    const auto n = static_cast<std::uint32_t>(rows_.size());
    for (int t = 0; t < kTables; ++t) {
        Table table;
        for (int i = 0; i < kKeyBits; ++i) std::swap(all[i], all[i + rng.uniform(0, 256 - i)]);
        table.bits.assign(all.begin(), all.begin() + kKeyBits);
        std::vector<std::uint32_t> keys(n);
        table.start.assign((1u << kKeyBits) + 1, 0);
        for (std::uint32_t r = 0; r < n; ++r) {
            keys[r] = Key(table, rows_[r]);
            ++table.start[keys[r] + 1];
        }
        for (std::size_t k = 1; k < table.start.size(); ++k) table.start[k] += table.start[k - 1];
        table.rows.resize(n);
        std::vector<std::uint32_t> fill(table.start.begin(), table.start.end() - 1);
        for (std::uint32_t r = 0; r < n; ++r) table.rows[fill[keys[r]]++] = r;
        tables_.push_back(std::move(table));
    }
}

std::uint32_t FeatureIndex::Key(const Table& t, const std::uint8_t* d) const {
    std::uint32_t key = 0;
    for (const std::uint8_t b : t.bits) key = (key << 1) | ((d[b >> 3] >> (b & 7)) & 1u);
    return key;
}

// Built twice, with the processor's own popcount instruction and without, chosen when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
void FeatureIndex::Search(const cv::Mat& queries, int k, int maxDistance,
                          std::vector<std::vector<FeatureMatch>>& out) const {
    out.assign(static_cast<std::size_t>(queries.rows), {});
    if (rows_.empty() || queries.empty() || k <= 0) return;
    CV_Assert(queries.type() == CV_8U && queries.cols == 32);
    for (int q = 0; q < queries.rows; ++q) {
        const std::uint8_t* d = queries.ptr<std::uint8_t>(q);
        std::vector<FeatureMatch>& best = out[static_cast<std::size_t>(q)];
        best.reserve(static_cast<std::size_t>(k) + 1);
        for (const Table& t : tables_) {
            const std::uint32_t key = Key(t, d);
            const std::uint32_t from = t.start[key], to = std::min(t.start[key + 1], from + kMaxRowsPerKey);
            for (std::uint32_t i = from; i < to; ++i) {
                const auto row = static_cast<int>(t.rows[i]);
                const int dist = Hamming(d, rows_[t.rows[i]]);
                if (dist > maxDistance) continue;
                if (static_cast<int>(best.size()) == k && dist >= best.back().distance) continue;
                if (std::any_of(best.begin(), best.end(), [&](const FeatureMatch& m) { return m.row == row; })) continue;
                auto at = std::upper_bound(best.begin(), best.end(), dist,
                                           [](int v, const FeatureMatch& m) { return v < m.distance; });
                best.insert(at, FeatureMatch{row, dist});
                if (static_cast<int>(best.size()) > k) best.pop_back();
            }
        }
    }
}

std::size_t FeatureIndex::memoryBytes() const {
    std::size_t bytes = 0;
    for (const Table& t : tables_) bytes += t.start.size() * 4 + t.rows.size() * 4 + t.bits.size();
    bytes += rows_.size() * sizeof(rows_[0]);
    return bytes;
}

}  // namespace arbook
