// The page's content stays on the page in the picture: a synthetic camera films a printed page that stands,
// moves at 20 cm/s, stands again and leaves fast; the PageCorners scene draws a marker on each of the page's
// corners, and the pictures of the run (`--shots`) show the markers where the camera saw the corners.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>

#include <opencv2/imgcodecs.hpp>

#include "platform/render/color32.h"
#include "platform/render/png_codec.h"
#include "platform/tracker/synthetic_camera.h"
#include "support/engine_fixture.h"
#include "support/run_arbook.h"

namespace arbook::testing {
namespace {

// The camera path: still until 0.6 s, 0.1 m to the right in 0.5 s (20 cm/s), still again, then out of view
// in 0.2 s.
const char* kCameraScript = R"({
  "format": 1, "seed": 5, "size": [640, 480], "fov": 60,
  "tracker": "TRACKER",
  "backdrop": 9, "noise": 2.0, "blur": 0.5, "lighting": 0.1, "jpeg": 85,
  "pages": [{"target": "Page1", "keys": [
    {"at": 0.0, "position": [0.0, 0.0, 0.5], "rotation": [-90, 0, 0]},
    {"at": 0.6, "position": [0.0, 0.0, 0.5], "rotation": [-90, 0, 0]},
    {"at": 1.1, "position": [0.1, 0.0, 0.5], "rotation": [-90, 0, 0]},
    {"at": 1.5, "position": [0.1, 0.0, 0.5], "rotation": [-90, 0, 0]},
    {"at": 1.7, "position": [0.7, 0.0, 0.5], "rotation": [-90, 0, 0]}
  ]}]
})";

struct Shot {
    std::string name;
    double time = 0;
    bool moving = false;
    bool leaving = false;  // too fast to follow: the page may be lost while still in view, never drawn off it
};

// Magenta pixels near a point of the picture: their centroid, or false when there are none.
bool MarkerNear(const std::vector<Color32>& px, int w, int h, cv::Point2f at, int radius, cv::Point2f& centre) {
    double sx = 0, sy = 0, n = 0;
    for (int y = std::max(0, int(at.y) - radius); y <= std::min(h - 1, int(at.y) + radius); ++y)
        for (int x = std::max(0, int(at.x) - radius); x <= std::min(w - 1, int(at.x) + radius); ++x) {
            const Color32 c = px[static_cast<std::size_t>(y) * w + x];
            if (c.r > 200 && c.b > 200 && c.g < 90) sx += x, sy += y, ++n;
        }
    if (n < 4) return false;
    centre = cv::Point2f(static_cast<float>(sx / n), static_cast<float>(sy / n));
    return true;
}

bool AnyMarker(const std::vector<Color32>& px) {
    int n = 0;
    for (const Color32& c : px) n += c.r > 200 && c.b > 200 && c.g < 90;
    return n >= 4;
}

TEST(PageFollow, MarkersOnThePageCornersStandingMovingAndGoneOnTheFrameThePageLeaves) {
    TempDir dir;
    const std::string tracker = std::string(ARBOOK_CONTENT_DIR) + "/streaming/tracker/ARTest.json";
    const std::string camera = std::regex_replace(kCameraScript, std::regex("TRACKER"), tracker);
    const auto cameraPath = (dir.path() / "camera.json").string();
    std::ofstream(cameraPath) << camera;

    // Frames of 1/25 s, so every shot's time is exact in game time. Shots: standing, moving, standing, and the
    // frames around the page's leaving.
    const double dt = 0.04;
    std::vector<Shot> shots;
    for (int f : {5, 12, 14}) shots.push_back({"still_" + std::to_string(f), f * dt, false});
    for (int f : {18, 20, 24}) shots.push_back({"moving_" + std::to_string(f), f * dt, true});
    for (int f : {30, 36}) shots.push_back({"still_" + std::to_string(f), f * dt, false});
    for (int f = 38; f <= 43; ++f) shots.push_back({"leaving_" + std::to_string(f), f * dt, true, true});
    std::string script = R"({"format": 1, "actions": [)";
    for (std::size_t i = 0; i < shots.size(); ++i)
        script += std::string(i ? "," : "") + R"({"at": )" + std::to_string(shots[i].time - dt / 2) +
                  R"(, "do": "shot", "name": ")" + shots[i].name + "\"}";
    script += "]}";
    const auto scriptPath = (dir.path() / "script.json").string();
    std::ofstream(scriptPath) << script;

    const auto result = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", (dir.path() / "data").string(),
                                   "--scene", "PageCorners", "--headless", "--dt", "0.04", "--seconds", "1.8",
                                   "--camera", "synthetic:" + cameraPath, "--script", scriptPath, "--shots",
                                   (dir.path() / "shots").string(), "--stamp"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    if (result.Has("cannot draw") || !result.Has("Rendering with"))
        GTEST_SKIP() << "no OpenGL ES here: " << result.output.substr(0, 200);

    // The game time of each picture, from its log line.
    std::map<std::string, double> shotTime;
    const std::regex line(R"re((\d+) ([0-9.]+) \[info\] Shot "([a-z_0-9]+)" written)re");
    for (std::sregex_iterator it(result.output.begin(), result.output.end(), line), end; it != end; ++it)
        shotTime[(*it)[3]] = std::stod((*it)[2]);

    std::unique_ptr<SyntheticCamera> cam;
    std::string error;
    ASSERT_TRUE(SyntheticCamera::Load(cameraPath, cam, error)) << error;
    bool sawLeave = false;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        ASSERT_TRUE(shotTime.count(shot.name)) << result.output;
        std::vector<SyntheticTruth> truth;
        cam->Render(shotTime[shot.name], 0, &truth);
        std::ifstream in(dir.path() / "shots" / (shot.name + ".png"), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        int w = 0, h = 0;
        std::vector<Color32> px;
        ASSERT_TRUE(png::Decode(bytes, 4096, w, h, px, error)) << error;
        if (truth.empty() || truth[0].inView <= 0) {
            // Out of the picture: lost on this very frame, nothing is drawn for it.
            EXPECT_FALSE(AnyMarker(px));
            sawLeave = true;
            continue;
        }
        if (truth[0].inView < 0.99) continue;  // partly out of the picture while it leaves: no claim
        if (shot.leaving && !AnyMarker(px)) continue;
        // The camera picture fills the screen, aspect kept and the overflow cropped evenly; corners are pixel
        // centres of the camera picture.
        const cv::Size frame = cam->script().size;
        const double scale = std::max(double(w) / frame.width, double(h) / frame.height);
        const double ox = (w - frame.width * scale) / 2, oy = (h - frame.height * scale) / 2;
        for (const cv::Point2f& c : truth[0].corners) {
            const cv::Point2f onScreen(static_cast<float>((c.x + 0.5) * scale + ox - 0.5),
                                       static_cast<float>((c.y + 0.5) * scale + oy - 0.5));
            cv::Point2f seen;
            ASSERT_TRUE(MarkerNear(px, w, h, onScreen, 40, seen)) << "no marker near " << onScreen;
            const double off = cv::norm(seen - onScreen);
            EXPECT_LE(off, shot.moving ? 3.0 : 1.5) << "marker at " << seen << ", corner at " << onScreen;
        }
    }
    EXPECT_TRUE(sawLeave) << "the camera path never took the page out of view";
}

TEST(PageFollow, AStillPictureAsTheCameraIsFilmedOnAndItsPageFoundAndKept) {
    TempDir dir;
    const std::string tracker = std::string(ARBOOK_CONTENT_DIR) + "/streaming/tracker/ARTest.json";
    const auto cameraPath = (dir.path() / "camera.json").string();
    std::ofstream(cameraPath) << std::regex_replace(kCameraScript, std::regex("TRACKER"), tracker);
    std::unique_ptr<SyntheticCamera> cam;
    std::string error;
    ASSERT_TRUE(SyntheticCamera::Load(cameraPath, cam, error)) << error;
    const auto picture = (dir.path() / "page.png").string();
    ASSERT_TRUE(cv::imwrite(picture, cam->Render(0.2, 1)));

    const auto result = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", (dir.path() / "data").string(),
                                   "--scene", "PageCorners", "--headless", "--seconds", "1", "--camera", picture,
                                   "--dump", (dir.path() / "state.json").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.Count("trackable = Page1"), 1) << result.output;  // found once, and kept
    const auto state = ReadJsonFile((dir.path() / "state.json").string());
    const nlohmann::json* markers = FindDumpedObject(state["active"]["objects"], "Markers");
    ASSERT_TRUE(markers);
    EXPECT_TRUE((*markers)["active"].get<bool>());
}

}  // namespace
}  // namespace arbook::testing
