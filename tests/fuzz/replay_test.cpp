// Every input the fuzzers ever stopped on is kept in fuzz/regressions/TARGET/ and replayed here with
// the normal build: each must come back (a failed check aborts the test).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "targets.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputRunsThroughItsTarget) {
    const fs::path root = fs::path(ARBOOK_FUZZ_DIR) / "regressions";
    ASSERT_TRUE(fs::is_directory(root));
    int replayed = 0;
    for (const auto& dir : fs::directory_iterator(root)) {
        if (!dir.is_directory()) continue;
        const auto* target = arbook::fuzz::FindTarget(dir.path().filename().string());
        ASSERT_NE(target, nullptr) << "no fuzz target for " << dir.path();
        for (const auto& file : fs::directory_iterator(dir.path())) {
            std::ifstream in(file.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(file.path().string());
            EXPECT_EQ(target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
