// What the child sees in the VR worlds, as `arbook play --shots` draws it: the head held level in each
// world, the picture is a world (sky, ground, its things), not one flat colour; the safari's animals move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// Every VR world started on its own, with no script: the phone nobody turned is held upright, so the head looks
// level at what the world's designer put ahead, not down at the floor.
class WorldStartedAlone : public ::testing::TestWithParam<const char*> {};

// The objects of a dumped tree that carry a component of the type.
void CollectWith(const nlohmann::json& objects, const std::string& type, std::vector<const nlohmann::json*>& out) {
    for (const auto& o : objects) {
        for (const auto& c : o["components"])
            if (c["type"] == type) out.push_back(&o);
        CollectWith(o["children"], type, out);
    }
}

TEST_P(WorldStartedAlone, LooksLevelAtWhatIsAhead) {
    TempDir dir;
    const std::string dump = (dir.path() / "dump.json").string();
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", dir.path().string(), "--scene", GetParam(),
                        "--headless", "--dt", "0.02", "--seconds", "0.5", "--dump", dump});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<const nlohmann::json*> heads;
    const nlohmann::json state = ReadJsonFile(dump);
    CollectWith(state["active"]["objects"], "GyroController", heads);
    ASSERT_FALSE(heads.empty());
    // How far an angle is from 0, either way round.
    auto level = [](float degrees) {
        const float a = std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f);
        return std::min(a, 360.0f - a);
    };
    for (const nlohmann::json* head : heads) {
        SCOPED_TRACE((*head)["name"].get<std::string>());
        // Its rotation under the rig: no pitch (90 would be the floor), no roll.
        EXPECT_LT(level((*head)["rotation"][0].get<float>()), 0.5f) << (*head)["rotation"];
        EXPECT_LT(level((*head)["rotation"][2].get<float>()), 0.5f) << (*head)["rotation"];
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, WorldStartedAlone,
                         ::testing::Values("SafariVR", "CaveVR", "LabVR", "LabTimelineVR", "EarthVR", "MarsRover",
                                           "MoonWalk", "RocketLaunch", "StarGaze", "Planets", "Parachute", "Starburst",
                                           "VRTest", "VRVideoRoom", "360Video"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Pixels of a box (fractions of the picture from its top left) that differ between two pictures by more
// than a little.
std::size_t Changed(const Picture& a, const Picture& b, float x0, float y0, float x1, float y1) {
    std::size_t n = 0;
    for (int y = int(y0 * a.height); y < int(y1 * a.height); ++y)
        for (int x = int(x0 * a.width); x < int(x1 * a.width); ++x) {
            const Color32 p = a.at(x, a.height - 1 - y), q = b.at(x, b.height - 1 - y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24) ++n;
        }
    return n;
}

TEST(WorldPictures, TheSafariAnimalsMoveBetweenFramesASecondApartAndTheSavannaStandsStill) {
    TempDir dir;
    const std::string script = (dir.path() / "safari.json").string();
    WriteFile(script, R"({"format": 1, "actions": [
        {"at": 0, "do": "gyro", "attitude": [-90, 0, 180]},
        {"at": 3, "do": "shot", "name": "at3"}, {"at": 4, "do": "shot", "name": "at4"},
        {"at": 5, "do": "shot", "name": "at5"}]})");
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", dir.path().string(), "--scene", "SafariVR",
                        "--headless", "--dt", "0.05", "--seconds", "5.1", "--script", script, "--shots", dir.path().string()});
    if (r.exitCode == 2 && r.Has("no OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Picture frames[3];
    for (int i = 0; i < 3; ++i) {
        std::string error;
        ASSERT_TRUE(ReadPng(dir.path() / ("at" + std::to_string(i + 3) + ".png"), frames[i], error)) << error;
    }
    for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
        SCOPED_TRACE("frames " + std::to_string(a + 3) + " s and " + std::to_string(b + 3) + " s");
        // The elephant ahead (the middle of the view) moves: its trunk, ears and head turn.
        EXPECT_GT(Changed(frames[a], frames[b], 0.38f, 0.28f, 0.62f, 0.75f), 2000u);
        // The tree on the left and the sky above it do not.
        EXPECT_EQ(Changed(frames[a], frames[b], 0.03f, 0.25f, 0.22f, 0.62f), 0u);
    }
}

}  // namespace
