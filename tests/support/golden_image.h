/*
 * MatchesGolden drives everything here: it looks for the golden, reads it through ReadPng into a
 * Picture, checks the sizes, then compares pixel by pixel while building the diff image in the
 * same pass. Each outcome comes back as a gtest AssertionResult whose message names the files to
 * look at. No state is kept between calls except the files on disk, so two checks sharing a folder
 * and a name also share their output files.
 */
#pragma once
// Golden-image checks: a picture is compared with a PNG kept in the tests' golden folder. Pixels whose
// channels differ by more than `tolerance` count as differing; the check fails when more than
// `maxDiffering` do. A failing check writes NAME.actual.png and NAME.diff.png (differing pixels red on
// a grey copy of the golden) beside the golden. A missing golden is written when ARBOOK_UPDATE_GOLDENS=1
// is set, and is a failure otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/color32.h"
#include "platform/render/png_codec.h"

namespace arbook::testing {

struct Picture {
    int width = 0, height = 0;
    std::vector<Color32> pixels;  // rows from the bottom
    // Pixels lie row after row, so in a picture 4 wide at(1, 2) is index 2 * 4 + 1 = 9. Nothing
    // checks the range: x and y must lie inside the picture.
    Color32 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline bool WritePng(const std::filesystem::path& path, const Picture& p) {
    auto bytes = png::Encode(p.width, p.height, p.pixels);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

inline bool ReadPng(const std::filesystem::path& path, Picture& p, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path.string();
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return png::Decode(bytes, 8192, p.width, p.height, p.pixels, error);
}

inline ::testing::AssertionResult MatchesGolden(const std::filesystem::path& goldenDir, const std::string& name,
                                                const Picture& actual, int tolerance = 6, int maxDiffering = 0) {
    const auto golden = goldenDir / (name + ".png");
    const auto actualPath = goldenDir / (name + ".actual.png");
    const auto diffPath = goldenDir / (name + ".diff.png");
    std::error_code ec;
    // Only a missing golden can be written here. With one in place the variable has no effect, so
    // replacing a golden means deleting it first.
    if (!std::filesystem::exists(golden)) {
        const char* update = std::getenv("ARBOOK_UPDATE_GOLDENS");
        if (update && std::string(update) == "1") {
            WritePng(golden, actual);
            return ::testing::AssertionSuccess() << "golden written: " << golden;
        }
        WritePng(actualPath, actual);
        return ::testing::AssertionFailure() << "no golden " << golden << " (actual written to " << actualPath
                                             << "; ARBOOK_UPDATE_GOLDENS=1 makes it the golden)";
    }
    Picture expected;
    std::string error;
    if (!ReadPng(golden, expected, error)) return ::testing::AssertionFailure() << error;
    // The loop below uses one index for both pictures, so unequal sizes must end here. No diff
    // image is written in this case.
    if (expected.width != actual.width || expected.height != actual.height) {
        WritePng(actualPath, actual);
        return ::testing::AssertionFailure() << name << ": golden is " << expected.width << " x " << expected.height
                                             << ", actual " << actual.width << " x " << actual.height;
    }
    Picture diff = expected;
    int differing = 0, worst = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        const Color32 a = actual.pixels[i], e = expected.pixels[i];
        // The largest single channel difference decides, alpha included: (10, 20, 30, 255) against
        // (13, 20, 22, 255) gives 8, which differs at the default tolerance of 6.
        const int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
        worst = std::max(worst, d);
        // Half the mean brightness plus 64 keeps the grey between 64 (black) and 191 (white), so
        // red pixels stand out.
        const auto grey = static_cast<std::uint8_t>((e.r + e.g + e.b) / 6 + 64);
        diff.pixels[i] = d > tolerance ? Color32{255, 0, 0, 255} : Color32{grey, grey, grey, 255};
        if (d > tolerance) ++differing;
    }
    // A pass clears the images an earlier failure left behind; with ec, a file that is not there
    // raises no exception.
    if (differing <= maxDiffering) {
        std::filesystem::remove(actualPath, ec);
        std::filesystem::remove(diffPath, ec);
        return ::testing::AssertionSuccess();
    }
    WritePng(actualPath, actual);
    WritePng(diffPath, diff);
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ by more than " << tolerance
                                         << " (worst " << worst << ", " << maxDiffering << " allowed); see "
                                         << actualPath << " and " << diffPath;
}

}  // namespace arbook::testing
