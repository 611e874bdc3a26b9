// The tracker session (the interface of the browser's tracker worker) natively, and the same session compiled
// to WebAssembly (web/tracker/build.sh) run by Node.js on the same frame: both find the page at the same corners.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/synthetic_book.h"
#include "platform/tracker/tracker_file.h"
#include "platform/tracker/tracker_session.h"
#include "support/run_arbook.h"

using namespace arbook;
using namespace arbook::testing;
namespace fs = std::filesystem;

namespace {

// Builds one synthetic scene, a tracker file of three pages and a rendered frame of Page2, and
// checks what tracker sessions find in it. TheScene makes it on first use and both tests share it
// read-only. The first test compares a native session with the corners the renderer reports. The
// second passes the files on disk to the WebAssembly build under Node.js and compares its answer
// with a native session's, so the frame file must hold the same bytes as the picture in memory.
struct Scene {
    fs::path dir, trk, frame;
    cv::Mat rgba;
    std::array<cv::Point2f, 4> truth;
    CameraIntrinsics camera;
};

// Removes the scene's folder when the test program ends.
struct FolderRemover {
    fs::path dir;
    ~FolderRemover() {
        // The overload with an error code reports a failed removal there instead of throwing, and
        // an exception leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// Three pages in a built file and one RGBA frame with Page2 held tilted 0.45 m from the camera.
const Scene& TheScene() {
    static const Scene scene = [] {
        Scene s;
        // The process id keeps test programs running at the same time out of each other's folder.
        s.dir = fs::temp_directory_path() / ("arbook-web-tracker-" + std::to_string(::getpid()));
        fs::create_directories(s.dir);
        const SyntheticBook book = MakeSyntheticBook(3, 100, 0);
        std::vector<PageModel> models;
        for (const auto& m : book.models) models.push_back(*m);
        std::string error;
        s.trk = s.dir / "book.trk";
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda
        // must return a Scene.
        EXPECT_TRUE(WriteTrackerFile(s.trk.string(), models, error)) << error;
        SyntheticScript script;
        script.seed = 5, script.backdrop = 8, script.noise = 2, script.jpeg = 85;
        SyntheticPose pose;
        pose.at = 0, pose.position = Vec3(0.01f, 0, 0.45f), pose.rotation = Vec3(-80, 10, 5);
        // The same pose at 0 and at 10 keeps the page still around 0.5, the time of the render.
        SyntheticPose later = pose;
        later.at = 10;
        script.pages = {{"Page2", {pose, later}}};
        const SyntheticCamera camera(script, book.pictures);
        std::vector<SyntheticTruth> truth;
        cv::cvtColor(camera.Render(0.5, 15, &truth), s.rgba, cv::COLOR_BGR2RGBA);
        EXPECT_EQ(truth.size(), 1u);
        // The EXPECT above does not stop the run, so an empty list has to be kept from being
        // indexed.
        if (!truth.empty()) s.truth = truth[0].corners;
        s.camera = camera.intrinsics();
        s.frame = s.dir / "frame.rgba";
        // Four bytes a pixel, written in one go because the picture has no gaps between its rows.
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // another process reads it.
        std::ofstream(s.frame, std::ios::binary)
            .write(reinterpret_cast<const char*>(s.rgba.data), static_cast<std::streamsize>(s.rgba.total() * 4));
        return s;
    }();
    static const FolderRemover remover{scene.dir};
    return scene;
}

}  // namespace

TEST(TrackerSession, FindsThePageInAnRgbaFrameAndRefusesADamagedFile) {
    const Scene& s = TheScene();
    std::ifstream in(s.trk, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TrackerSession session;
    std::string error;
    EXPECT_FALSE(session.Load(bytes.substr(0, bytes.size() / 2), error));
    EXPECT_NE(error.find("damaged or cut short"), std::string::npos) << error;
    // The same session takes the whole file after refusing half of it, so a failed load must leave
    // it usable.
    ASSERT_TRUE(session.Load(bytes, error)) << error;
    EXPECT_EQ(session.PageCount(), 3u);
    const auto& targets = session.Frame(s.rgba.data, s.rgba.cols, s.rgba.rows, 4, 0.5, s.camera);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].id, 2);
    EXPECT_EQ(targets[0].name, "Page2");
    EXPECT_TRUE(targets[0].detectedNow);
    // rawCorners is flat, x before y: corner 3 is at 6 and 7. Each corner may be up to 2 pixels
    // from the rendered one.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(cv::norm(cv::Point2f(targets[0].rawCorners[2 * i], targets[0].rawCorners[2 * i + 1]) - s.truth[i]), 2.0)
            << "corner " << i;
    // A frame of another pixel format is not looked at.
    EXPECT_TRUE(session.Frame(s.rgba.data, s.rgba.cols, s.rgba.rows, 3, 0.6, s.camera).empty());
}

TEST(WebTracker, TheWebAssemblyTrackerFindsThePageWithinAPixelOfTheNativeOne) {
    if (RunShellLine("command -v em++ && command -v node").exitCode != 0)
        GTEST_SKIP() << "emscripten or Node.js is not installed";
    const std::string out = std::string(ARBOOK_SOURCE_DIR) + "/build-web-tracker";
    const CommandResult build = RunCommand({std::string(ARBOOK_SOURCE_DIR) + "/web/tracker/build.sh", "--if-cached", out});
    // Exit code 3 skips the test; any other code but 0 is a failed build and fails it.
    if (build.exitCode == 3) GTEST_SKIP() << "OpenCV for WebAssembly is not in the cache (tools/web/build_opencv.sh)";
    ASSERT_EQ(build.exitCode, 0) << build.output;

    const Scene& s = TheScene();
    TrackerSession native;
    std::ifstream in(s.trk, std::ios::binary);
    std::string error;
    ASSERT_TRUE(native.Load(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), error));
    const auto expected = native.Frame(s.rgba.data, s.rgba.cols, s.rgba.rows, 4, 0, s.camera);
    ASSERT_EQ(expected.size(), 1u);

    const CommandResult run = RunCommand({"node", out + "/track_file.js", out, s.trk.string(), s.frame.string(),
                                          std::to_string(s.rgba.cols), std::to_string(s.rgba.rows), "4",
                                          std::to_string(s.camera.fx), std::to_string(s.camera.fy),
                                          std::to_string(s.camera.cx), std::to_string(s.camera.cy)});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // With exceptions turned off, bad JSON gives a discarded value, which fails the next check and
    // prints what the program wrote.
    const nlohmann::json got = nlohmann::json::parse(run.output, nullptr, false);
    ASSERT_TRUE(got.is_object()) << run.output;
    EXPECT_EQ(got["pages"], 3);
    ASSERT_EQ(got["targets"].size(), 1u) << run.output;
    EXPECT_EQ(got["targets"][0]["name"], "Page2");
    EXPECT_EQ(got["targets"][0]["id"], 2);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(got["targets"][0]["rawCorners"][k].get<double>(), expected[0].rawCorners[k], 1.0) << "coordinate " << k;
}
