// What the child sees in the VR worlds, as `arbook play --shots` draws it: the head held level in each
// world, the picture is a world (sky, ground, its things), not one flat colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "support/engine_fixture.h"
#include "support/golden_image.h"
#include "support/run_arbook.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

struct Colours {
    std::size_t distinct = 0;
    double largestShare = 0;  // of the pixels, the share of the most common colour
};

Colours CountColours(const Picture& p) {
    std::map<std::uint32_t, std::size_t> counts;
    for (const Color32& c : p.pixels) ++counts[(std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b];
    std::size_t most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    return {counts.size(), double(most) / double(p.pixels.size())};
}

TEST(WorldPictures, EachWorldIsMoreThanOneFlatColour) {
    TempDir dir;
    const std::string script = (dir.path() / "level.json").string();
    WriteFile(script, R"({"format": 1, "actions": [
        {"at": 0, "do": "gyro", "attitude": [-90, 0, 180]},
        {"at": 2.5, "do": "shot", "name": "world"}]})");
    for (const char* scene : {"SafariVR", "CaveVR", "EarthVR", "VRVideoRoom"}) {
        SCOPED_TRACE(scene);
        const auto shots = dir.path() / scene;
        auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", dir.path().string(), "--scene", scene,
                            "--headless", "--dt", "0.02", "--seconds", "2.6", "--script", script, "--shots",
                            shots.string()});
        if (r.exitCode == 2 && r.Has("no OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Picture p;
        std::string error;
        ASSERT_TRUE(ReadPng(shots / "world.png", p, error)) << error;
        const Colours c = CountColours(p);
        // A flat screen is one colour; sky gradients, shaded shapes and their edges give hundreds.
        EXPECT_GT(c.distinct, 200u);
        EXPECT_LT(c.largestShare, 0.6) << "one colour fills most of the picture";
    }
}

}  // namespace
