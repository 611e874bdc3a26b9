// The image tracker on synthetic camera runs: pages found, followed, covered and lost; several pages at once;
// look-alike pages kept apart; nothing found where there is no page. And what feeds it: page models, the built
// tracker data file, poses from corners, the synthetic camera and the background worker.
#include <gtest/gtest.h>

#include <regex>

#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/core/log.h"
#include "platform/tracker/camera_sources.h"
#include "platform/tracker/image_backend.h"
#include "platform/tracker/image_tracker.h"
#include "platform/tracker/page_art.h"
#include "platform/tracker/page_pose.h"
#include "platform/tracker/synthetic_book.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_file.h"
#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Width then height, in metres. The round-trip test compares a loaded page's size with this value
// exactly, so the pages MakeSyntheticBook makes have to be of this size too.
const cv::Size2f kA4(0.21f, 0.297f);

// Shared across the file: drawing and modelling pages is the slow part.
const SyntheticBook& Book() {
    // Built on the first call and kept for the whole test process, so tests may read it but must
    // not depend on which of them ran first. The last argument counts the look-alikes at the end
    // of the book: 6 pages less 1 leaves 5 distinct ones, so Page6 repeats Page1.
    static const SyntheticBook book = MakeSyntheticBook(6, 100, 1);  // Page6 looks like Page1
    return book;
}

// Positions are in metres and rotations in degrees. The default of -90 about x turns the page
// square to the camera with its top edge up, as the PagePose test below shows; zero rotation
// leaves it edge on.
SyntheticPose Key(double at, Vec3 position, Vec3 rotation = Vec3(-90, 0, 0)) {
    SyntheticPose p;
    p.at = at, p.position = position, p.rotation = rotation;
    return p;
}

// The seed and the image settings are fixed, so each run sees the same pictures and the thresholds
// in the tests hold from run to run. The frame size is left at the script's default of 640x480,
// which several tests rely on; a test that needs another size sets it before building the camera.
SyntheticScript Script(std::vector<SyntheticPageTrack> pages, std::vector<SyntheticOcclusion> occlusions = {}) {
    SyntheticScript s;
    s.seed = 5, s.backdrop = 8, s.noise = 2, s.blur = 0.5, s.lighting = 0.1, s.jpeg = 85;
    s.pages = std::move(pages);
    s.occlusions = std::move(occlusions);
    return s;
}

// Runs the tracker over `frames` frames at 30 per second; per frame, the names reported.
std::vector<std::vector<std::string>> RunCamera(ImageTracker& tracker, const SyntheticCamera& camera, int frames,
                                          std::vector<double>* cornerErrors = nullptr) {
    // Gets one entry per frame, empty when no page was reported, so out[f] is frame f and the
    // tests can turn times into indices: 2.2 s is frame 66.
    std::vector<std::vector<std::string>> out;
    for (int f = 0; f < frames; ++f) {
        std::vector<SyntheticTruth> truth;
        cv::Mat grey;
        // The camera renders in colour and the tracker takes grey. Rendering and tracking get the
        // same time, f / 30, so the truth belongs to the very picture being tracked.
        cv::cvtColor(camera.Render(f / 30.0, f, &truth), grey, cv::COLOR_BGR2GRAY);
        std::vector<std::string> names;
        for (const TrackedPage& p : tracker.Process(grey, f / 30.0, camera.intrinsics())) {
            names.push_back(p.name);
            // Errors are taken only where the page is uncovered and more than 99% in view, so the
            // figure speaks for plain views and not for guessed corners. Each such page adds four
            // distances in pixels, one for each corner.
            if (cornerErrors)
                for (const auto& t : truth)
                    if (t.target == p.name && t.covered == 0 && t.inView > 0.99)
                        for (int i = 0; i < 4; ++i) cornerErrors->push_back(cv::norm(p.rawCorners[i] - t.corners[i]));
        }
        out.push_back(names);
    }
    return out;
}

// Found and lost edges of one page over a run.
std::pair<int, int> Edges(const std::vector<std::vector<std::string>>& run, const std::string& name) {
    // A page still reported on the last frame counts as found but not lost. A run of seen, seen,
    // missing, seen gives {2, 1}: one dropped frame in the middle shows up as an extra edge in
    // both counts.
    int found = 0, lost = 0;
    bool in = false;
    for (const auto& names : run) {
        const bool now = std::find(names.begin(), names.end(), name) != names.end();
        if (now && !in) ++found;
        if (!now && in) ++lost;
        in = now;
    }
    return {found, lost};
}

// The page appears at its first key, 0.2 s, which is frame 6, and is gone after its last at 2.2 s.
// Half of it is covered from 0.9 to 1.6 s, frames 27 to 48, and it must stay reported all through.
// The frame checks leave two frames to find it and about four to let it go.
TEST(ImageTracking, PageFoundMovedHalfCoveredAndLostGivesOneFoundAndOneLostEdge) {
    SyntheticPageTrack page{"Page2", {Key(0.2, {0, 0, 0.5}), Key(1.2, {0.04, -0.02, 0.42}, {-75, 15, 10}),
                                      Key(2.2, {-0.03, 0.02, 0.5}, {-100, -10, -8})}};
    SyntheticCamera camera(Script({page}, {{"Page2", 0.9, 1.6, 0.5}}), Book().pictures);
    ImageTracker tracker;
    tracker.SetPages(Book().models);
    std::vector<double> errors;
    const auto run = RunCamera(tracker, camera, 80, &errors);  // the page leaves at 2.2 s (frame 66)
    EXPECT_EQ(Edges(run, "Page2"), std::make_pair(1, 1));
    for (int f = 8; f < 66; ++f) EXPECT_EQ(run[f], std::vector<std::string>{"Page2"}) << "frame " << f;
    for (int f = 70; f < 80; ++f) EXPECT_TRUE(run[f].empty()) << "frame " << f;
    // Without a single measured corner the median below would read past the end of an empty
    // vector, so the test has to stop here.
    ASSERT_FALSE(errors.empty());
    std::sort(errors.begin(), errors.end());
    // The middle of the sorted errors is the median, so a few poor corners while the page moves do
    // not decide the result.
    EXPECT_LT(errors[errors.size() / 2], 1.0);  // sub-pixel corners against the true pose
}

TEST(ImageTracking, TwoPagesInViewAreBothFollowed) {
    // The centres start 0.24 m apart and end 0.23 m apart, while a page is 0.21 m wide, so the two
    // come close but do not overlap.
    SyntheticPageTrack left{"Page3", {Key(0, {-0.12, 0, 0.65}), Key(1.5, {-0.1, 0.01, 0.6}, {-85, 5, 0})}};
    SyntheticPageTrack right{"Page4", {Key(0, {0.12, 0, 0.65}), Key(1.5, {0.13, -0.01, 0.62}, {-95, -5, 3})}};
    SyntheticCamera camera(Script({left, right}), Book().pictures);
    ImageTracker tracker;
    tracker.SetPages(Book().models);
    const auto run = RunCamera(tracker, camera, 45);
    int both = 0;
    // Frames 10 to 44 are 35 frames and all 35 must report two pages; the ten before them are left
    // for detection. The count does not look at names, so the edges below check that Page3 and
    // Page4 were each found, and found once.
    for (int f = 10; f < 45; ++f) both += run[f].size() == 2 ? 1 : 0;
    EXPECT_EQ(both, 35);
    EXPECT_EQ(Edges(run, "Page3").first, 1);
    EXPECT_EQ(Edges(run, "Page4").first, 1);
}

TEST(ImageTracking, ALookAlikePageIsNeverReportedAsTheOther) {
    ImageTracker tracker;
    tracker.SetPages(Book().models);
    for (const char* shown : {"Page1", "Page6"}) {
        const std::string other = std::string(shown) == "Page1" ? "Page6" : "Page1";
        SyntheticPageTrack page{shown, {Key(0, {0, 0, 0.45}), Key(1.5, {0.03, 0.01, 0.5}, {-80, 12, 6})}};
        SyntheticCamera camera(Script({page}), Book().pictures);
        // One tracker serves both runs, so it has to drop the page it followed before the next run
        // shows the twin and starts its time again at zero.
        tracker.Forget();
        const auto run = RunCamera(tracker, camera, 45);
        int seen = 0;
        for (const auto& names : run) {
            // Checked on each frame and not on the total, since a single frame under the wrong
            // name is already a failure. Missing frames are tolerated a little: more than 40 of 45
            // means at most four may be empty.
            EXPECT_EQ(std::count(names.begin(), names.end(), other), 0) << shown;
            seen += std::count(names.begin(), names.end(), std::string(shown)) ? 1 : 0;
        }
        EXPECT_GT(seen, 40) << shown;
    }
}

// Views detection once missed: a page four times its model's size (on a 1280x960 camera, close), tilted 60
// degrees top or side away, and with only a third of it in the frame. Each is found within three frames and
// kept on every frame after.
TEST(ImageTracking, PagesSeenLargeStronglyTiltedOrAThirdInViewAreFound) {
    struct Case {
        const char* what;
        cv::Size frame;
        Vec3 position, rotation;
        // The share of the page inside the frame, worked out by the camera. These limits prove
        // that a case shows what its name says. For the last one, fx at 640x480 is 415.7, so the
        // page is about 218 px wide and starts near x = 567, which leaves some 73 px, a third of
        // it, in the frame.
        double minInView, maxInView;
    };
    // 4x: the page's 0.21 m shown 1536 px wide (fx 831.4 at 1280x960); a third: 0.34 m aside at 0.4 m.
    const Case cases[] = {{"four times larger", {1280, 960}, {0.0f, 0.0f, 0.1137f}, {-90, 0, 0}, 0.3, 0.4},
                          {"tilted 60 degrees, top away", {640, 480}, {0.0f, 0.0f, 0.45f}, {-30, 0, 0}, 0.9, 1.0},
                          {"tilted 60 degrees, side away", {640, 480}, {0.0f, 0.0f, 0.45f}, {-90, 0, 60}, 0.9, 1.0},
                          {"a third in view", {640, 480}, {0.3426f, 0.0f, 0.4f}, {-90, 0, 0}, 0.3, 0.37}};
    ImageTracker tracker;
    tracker.SetPages(Book().models);
    for (const Case& c : cases) {
        // A page is shown from its first key to its last, so two equal keys hold it still for a
        // second. The eight frames of the run end at 0.23 s, well inside that.
        SyntheticScript script = Script({{"Page3", {Key(0, c.position, c.rotation), Key(1, c.position, c.rotation)}}});
        script.size = c.frame;
        SyntheticCamera camera(script, Book().pictures);
        std::vector<SyntheticTruth> truth;
        // Rendered once outside the run only to get the truth, so a scene set up wrongly fails
        // here and is not taken for a tracker failure.
        camera.Render(0.1, 0, &truth);
        ASSERT_EQ(truth.size(), 1u) << c.what;
        EXPECT_GE(truth[0].inView, c.minInView) << c.what;
        EXPECT_LE(truth[0].inView, c.maxInView) << c.what;
        tracker.Forget();
        const auto run = RunCamera(tracker, camera, 8);
        // Starts at frame 2, the third picture, so detection gets two misses at most and the page
        // must then be held on each frame that follows.
        for (int f = 2; f < 8; ++f) EXPECT_EQ(run[f], std::vector<std::string>{"Page3"}) << c.what << ", frame " << f;
    }
}

TEST(ImageTracking, AmongManyPagesAndTheirLookAlikesEachShownPageIsFoundAsItself) {
    // More pages than the detector keeps aligners for, a quarter of them look-alikes (Page37.. of Page1..).
    const SyntheticBook book = MakeSyntheticBook(48, 300, 12);
    // 48 pages with 12 look-alikes leave 36 distinct ones, so page n + 36 repeats page n. Page5
    // and Page41 are such a pair and both get shown; Page20 has no twin, as Page56 does not exist.
    ASSERT_EQ(book.models.size(), 48u);
    ImageTracker tracker;
    tracker.SetPages(book.models);
    for (const char* shown : {"Page5", "Page41", "Page20"}) {
        SyntheticPageTrack page{shown, {Key(0, {0, 0, 0.45}), Key(1.0, {0.02, 0.01, 0.5}, {-82, 10, 5})}};
        SyntheticCamera camera(Script({page}), book.pictures);
        tracker.Forget();
        const auto run = RunCamera(tracker, camera, 30);
        int seen = 0;
        for (const auto& names : run) {
            // Any other name on any frame fails, the twin's included. The count afterwards asks
            // for 27 of 30 frames, which leaves three for finding the page.
            for (const auto& n : names) EXPECT_EQ(n, shown);
            seen += names.empty() ? 0 : 1;
        }
        EXPECT_GE(seen, 27) << shown;
    }
}

TEST(ImageTracking, BlankAndNoiseFramesFindNothing) {
    ImageTracker tracker;
    tracker.SetPages(Book().models);
    const CameraIntrinsics cam = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    cv::Mat blank(480, 640, CV_8U, cv::Scalar(128)), noise(480, 640, CV_8U);
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat backdrop;
    cv::cvtColor(DrawBackdrop(12, 640, 480), backdrop, cv::COLOR_BGR2GRAY);
    // The three pictures take turns on one tracker that is never told to forget, over ten rounds,
    // so a false page that builds up over several frames would show as well.
    for (int f = 0; f < 10; ++f) {
        EXPECT_TRUE(tracker.Process(blank, f / 30.0, cam).empty());
        EXPECT_TRUE(tracker.Process(noise, f / 30.0, cam).empty());
        EXPECT_TRUE(tracker.Process(backdrop, f / 30.0, cam).empty());
    }
}

TEST(PageModels, APlainPageIsRefusedWithItsNameAndScore) {
    // The same model and error string go through a refused build and then a good one, so the
    // second build must work whatever the first left in them.
    PageModel model;
    std::string error;
    EXPECT_FALSE(BuildPageModel(cv::Mat(543, 384, CV_8UC3, cv::Scalar(240, 240, 240)), "Blank", kA4, model, error));
    // The whole text is compared, score and threshold included. The backend and build tests below
    // expect the same wording for their plain pages, so a changed message or limit has to be
    // changed in all three places.
    EXPECT_EQ(error, "page \"Blank\" has too little texture to track (score 0.00, needs 0.35)");
    ASSERT_TRUE(BuildPageModel(DrawPageArt(1), "Busy", kA4, model, error)) << error;
    EXPECT_GT(model.textureScore, 0.6f);
    EXPECT_GT(model.keypoints.size(), 300u);
    // cv::Mat takes rows first and cv::Size takes width first, so 543 rows by 384 columns is
    // Size(384, 543). The shape fits the paper: 384 * 0.297 / 0.21 is 543.1.
    EXPECT_EQ(model.imageSize(), cv::Size(384, 543));
    EXPECT_GE(model.pyramid.size(), 4u);
}

// What the build cannot learn well is a warning with its reason; a busy page has none.
TEST(PageModels, WhatCannotBeLearntWellIsAWarningWithItsReason) {
    const auto warned = [](const PageModel& m, const std::string& start) {
        // rfind with position 0 can only match at the start, which makes this a prefix test. The
        // rest of the warning, such as its figures, may vary.
        return std::any_of(m.warnings.begin(), m.warnings.end(), [&](const std::string& w) { return w.rfind(start, 0) == 0; });
    };
    PageModel model;
    std::string error;
    ASSERT_TRUE(BuildPageModel(DrawPageArt(1), "Busy", kA4, model, error)) << error;
    EXPECT_TRUE(model.warnings.empty()) << ::testing::PrintToString(model.warnings);
    // Its lower third left as plain paper.
    cv::Mat half = DrawPageArt(1);
    // The height is taken as the remainder so that integer division leaves no row over: 543 * 2 /
    // 3 is 362, and the other 181 rows are painted plain.
    half(cv::Rect(0, half.rows * 2 / 3, half.cols, half.rows - half.rows * 2 / 3)).setTo(cv::Scalar(235, 240, 240));
    ASSERT_TRUE(BuildPageModel(half, "Half", kA4, model, error)) << error;
    EXPECT_TRUE(warned(model, "too little texture in its bottom region")) << ::testing::PrintToString(model.warnings);
    // One small tile of texture over and over.
    cv::Mat tile(48, 48, CV_8UC3), pattern;
    cv::RNG(4).fill(tile, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(tile, tile, cv::Size(), 1.5);
    // 12 tiles down and 8 across give 576 rows by 384 columns, as wide as the other pages. Each
    // feature then has up to 95 equals elsewhere on the page, so it has texture enough to build
    // but little to tell one place from another.
    cv::repeat(tile, 12, 8, pattern);
    ASSERT_TRUE(BuildPageModel(pattern, "Tiles", kA4, model, error)) << error;
    EXPECT_TRUE(warned(model, "repetitive pattern")) << ::testing::PrintToString(model.warnings);

    // The build prints them, and still builds.
    TempDir dir;
    cv::imwrite((dir.path() / "half.png").string(), half);
    // Each page argument is picture:name:width in metres. A warning must not fail the build, so
    // the exit code stays 0 while the text names the page and the reason.
    auto built = RunArbook({"tracker", "build", "--out", (dir.path() / "Book.trk").string(),
                            (dir.path() / "half.png").string() + ":Half:0.21"});
    EXPECT_EQ(built.exitCode, 0) << built.output;
    EXPECT_TRUE(built.Has("arbook tracker build: warning: page \"Half\": too little texture in its bottom region")) << built.output;
}

TEST(TrackerFile, RoundTripsAndRefusesDamagedOrNewerFiles) {
    TempDir dir;
    const std::string path = (dir.path() / "Pages.trk").string();
    std::vector<PageModel> pages{*Book().models[0], *Book().models[1]};
    std::string error;
    ASSERT_TRUE(WriteTrackerFile(path, pages, error)) << error;
    std::string bytes;
    ASSERT_TRUE(ReadTextFile(path, bytes, error));
    std::vector<PageModel> back;
    ASSERT_TRUE(ReadTrackerFile(bytes, back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].name, "Page2");
    EXPECT_EQ(back[1].sizeMetres, kA4);
    EXPECT_EQ(back[1].keypoints.size(), pages[1].keypoints.size());
    // A Hamming norm of 0 means no bit of any descriptor changed. The picture check below asks the
    // same of the pixels: the largest difference must be 0, so pictures have to be stored without
    // loss.
    EXPECT_EQ(cv::norm(back[1].descriptors, pages[1].descriptors, cv::NORM_HAMMING), 0);
    EXPECT_EQ(cv::norm(PagePyramid(back[1])[0], pages[1].pyramid[0], cv::NORM_INF), 0);

    std::vector<PageModel> none;
    EXPECT_FALSE(ReadTrackerFile(bytes.substr(0, bytes.size() / 2), none, error));
    EXPECT_EQ(error.rfind("the file is damaged or cut short", 0), 0u) << error;
    std::string newer = bytes;
    // Byte 8 holds the format version, as the message below shows. A newer file must be reported
    // as newer, with the way out, and not as damaged.
    newer[8] = 2;
    EXPECT_FALSE(ReadTrackerFile(newer, none, error));
    EXPECT_EQ(error, "format version 2 is not supported (this build reads version 1; rebuild it with `arbook tracker build`)");
    // Covers both refused reads above: a failed read must not leave half-read pages in the
    // caller's list.
    EXPECT_TRUE(none.empty());
}

TEST(TrackerFile, LoadedPagesKeepTheirPicturesEncodedYetWholeAndAreRecognised) {
    TempDir dir;
    const std::string path = (dir.path() / "Pages.trk").string();
    std::vector<PageModel> pages;
    for (const auto& m : Book().models) pages.push_back(*m);
    std::string error, bytes;
    ASSERT_TRUE(WriteTrackerFile(path, pages, error)) << error;
    ASSERT_TRUE(ReadTextFile(path, bytes, error));
    std::vector<PageModel> back;
    ASSERT_TRUE(ReadTrackerFile(bytes, back, error)) << error;
    ASSERT_EQ(back.size(), pages.size());
    EXPECT_TRUE(back[2].pyramid.empty());  // decoded when needed, not at load
    EXPECT_EQ(back[2].imageSize(), pages[2].imageSize());
    // Decodes the levels from the loaded page and returns them. Each must match the built page's
    // level exactly, so tracking from a file works on the same pixels as tracking from a fresh
    // model.
    const std::vector<cv::Mat> levels = PagePyramid(back[2]);
    ASSERT_EQ(levels.size(), pages[2].pyramid.size());
    for (std::size_t l = 0; l < levels.size(); ++l)
        EXPECT_EQ(cv::norm(levels[l], pages[2].pyramid[l], cv::NORM_INF), 0) << "level " << l;

    // Written again from the loaded pages: the same bytes.
    const std::string again = (dir.path() / "Again.trk").string();
    std::string againBytes;
    // The loaded pages came back with an empty pyramid, so the writer has to get their pictures
    // from the encoded form.
    ASSERT_TRUE(WriteTrackerFile(again, back, error)) << error;
    ASSERT_TRUE(ReadTextFile(again, againBytes, error));
    // Compared as a plain condition, because EXPECT_EQ would print both binary files into the log
    // on a failure.
    EXPECT_TRUE(againBytes == bytes);

    std::vector<std::shared_ptr<const PageModel>> loaded;
    // Moving empties the pages in the old list, so this must come after the file has been written
    // again from them. The tracker takes shared pointers to const models.
    for (PageModel& m : back) loaded.push_back(std::make_shared<const PageModel>(std::move(m)));
    ImageTracker tracker;
    tracker.SetPages(loaded);
    SyntheticPageTrack page{"Page3", {Key(0, {0, 0, 0.45}), Key(0.7, {0.02, 0, 0.5}, {-80, 8, 0})}};
    // Twenty frames end at 0.63 s, before the last key at 0.7 s, so the page is still in view on
    // the last one.
    const auto run = RunCamera(tracker, SyntheticCamera(Script({page}), Book().pictures), 20);
    EXPECT_EQ(run.back(), std::vector<std::string>{"Page3"});

    // A picture whose header is not an 8-bit grey PNG of its level's size is damage, found at load.
    std::string broken = bytes;
    const std::size_t png = broken.find("IHDR");
    ASSERT_NE(png, std::string::npos);
    // In a PNG the four letters of IHDR are followed by the width as four bytes, highest first, so
    // offset 7 is its lowest byte. Flipping bit 0x10 moves the width by 16: 384, whose low byte is
    // 0x80, would read as 400.
    broken[png + 7] ^= 0x10;  // level 0's width
    std::vector<PageModel> none;
    EXPECT_FALSE(ReadTrackerFile(broken, none, error));
    EXPECT_EQ(error, "the file is damaged or cut short (page \"Page1\" picture)");
    EXPECT_TRUE(none.empty());
}

TEST(PagePose, PoseAndCornersInTheEngineConventions) {
    const CameraIntrinsics cam = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    // Square in front of the camera: the page's top edge is at the top of the picture, its left on the left.
    const Mat4 facing = math::TRS(Vec3(0, 0, 0.5f), math::Euler(-90, 0, 0), Vec3(1));
    // The checks below fix the corner order: 0 is top left, 1 top right and 2 bottom right. The
    // middle of a 640x480 picture is (319.5, 239.5), as whole numbers fall on pixel centres.
    const auto c = ProjectPageCorners(facing, kA4, cam);
    EXPECT_LT(c[0].x, 319.5f);
    EXPECT_LT(c[0].y, 239.5f);
    EXPECT_GT(c[2].x, 319.5f);
    EXPECT_GT(c[2].y, 239.5f);
    // The pinhole rule for a page square to the camera: width in pixels is width in metres times
    // fx over distance.
    EXPECT_NEAR(c[1].x - c[0].x, 0.21 * cam.fx / 0.5, 0.01);
    // And back, for poses all round.
    for (Vec3 e : {Vec3(-90, 0, 0), Vec3(-70, 20, 10), Vec3(-110, -15, -30)}) {
        const Mat4 pose = math::TRS(Vec3(0.05f, -0.02f, 0.45f), math::Euler(e), Vec3(1));
        const Mat4 back = PoseFromCorners(ProjectPageCorners(pose, kA4, cam), kA4, cam);
        // Matrices are indexed by column, then row. The fourth row is the same for any rigid pose
        // and is left out. In the last column, the position, the tolerance means 2 mm.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row) EXPECT_NEAR(back[col][row], pose[col][row], 2e-3) << col << row;
    }
}

TEST(PagePose, CalibrationFiles) {
    TempDir dir;
    struct Case {
        // An empty error marks a file that must load. The 1e39 cases are finite as double but too
        // large for float, so the range has to be checked before the value is narrowed.
        std::string text, error;
    } cases[] = {
        {R"({"width": 640, "height": 480, "fx": 500, "fy": 501, "cx": 321, "cy": 239})", ""},
        {R"({"width": 640, "height": 480, "fov": 60})", ""},
        {R"({"width": 640, "fov": 60})", "needs \"width\" and \"height\" in pixels"},
        {R"({"width": 640, "height": 480, "fov": 200})", "\"fov\" must be between 1 and 179 degrees"},
        {R"({"width": 640, "height": 480, "fx": 500})", "needs \"fx\", \"fy\", \"cx\", \"cy\" (or \"fov\")"},
        {R"({"width": 1e39, "height": 480, "fov": 60})", "\"width\" must be from 1 to 100000 pixels"},
        {R"({"width": 640, "height": 0.5, "fov": 60})", "\"height\" must be from 1 to 100000 pixels"},
        {R"({"width": 640, "height": 480, "fx": 500, "fy": 1e39, "cx": 320, "cy": 240})",
         "\"fy\" must be from -100000 to 100000 pixels"},
        {"{\"width\": 640,\n \"width\": 480, \"fov\": 60}", "line 2: duplicate key \"width\""},
    };
    for (const Case& c : cases) {
        const auto path = dir.path() / "camera.json";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is read. Each case overwrites the same file.
        std::ofstream(path) << c.text;
        CameraCalibration cal;
        std::string error;
        const bool ok = LoadCameraCalibration(path.string(), cal, error);
        EXPECT_EQ(ok, c.error.empty()) << c.text;
        if (!ok) {
            EXPECT_EQ(error, "camera calibration \"" + path.string() + "\": " + c.error);
        }
    }
    CameraCalibration cal;
    std::string error;
    // The last case left a faulty file behind, so the good one is written again.
    std::ofstream(dir.path() / "camera.json") << cases[0].text;
    ASSERT_TRUE(LoadCameraCalibration((dir.path() / "camera.json").string(), cal, error));
    // A calibration made at 640x480 is scaled to the frame in use: at half the size fx goes from
    // 500 to 250 and cx from 321 to 160.5, a plain scaling with no half-pixel shift.
    const CameraIntrinsics half = cal.For(cv::Size(320, 240));
    EXPECT_FLOAT_EQ(half.fx, 250);
    EXPECT_FLOAT_EQ(half.cx, 160.5f);
}

TEST(SyntheticCameraTest, SameScriptAndFrameGiveTheSamePixels) {
    SyntheticPageTrack page{"Page1", {Key(0, {0, 0, 0.5}), Key(1, {0.05, 0, 0.4}, {-80, 10, 0})}};
    // Two cameras built separately, so equal frames show that a picture depends on the script, the
    // time and the frame number, not on what a camera drew before.
    SyntheticCamera a(Script({page}), Book().pictures), b(Script({page}), Book().pictures);
    std::vector<SyntheticTruth> truth;
    const cv::Mat fa = a.Render(0.5, 15, &truth), fb = b.Render(0.5, 15);
    EXPECT_EQ(cv::norm(fa, fb, cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(fa, a.Render(0.5, 16), cv::NORM_INF), 0);  // fresh sensor noise per frame
    ASSERT_EQ(truth.size(), 1u);
    EXPECT_EQ(truth[0].target, "Page1");
    EXPECT_GT(truth[0].inView, 0.99);
    // The operands of && run left to right, so truth is looked at after the render has filled it.
    // It still held Page1 from before, so Render must clear the list even when no page is in view.
    EXPECT_TRUE(a.Render(1.5, 45, &truth).size().area() > 0 && truth.empty());  // after the last key
}

TEST(SyntheticCameraTest, ScriptErrorsAreNamed) {
    struct Case {
        // The whole message is compared. Keys are counted from 1 in it, so a fault in the second
        // key is "key 2". Values such as 1e20 and 1e300 are finite numbers, so only a range check
        // can refuse them.
        std::string text, error;
    } cases[] = {
        {R"({"format": 2})", "\"format\" must be 1"},
        {R"({"format": 1})", "\"tracker\" must name the tracker data holding the pages"},
        {R"({"format": 1, "tracker": "t.json", "size": [10, 10]})", "\"size\" must be [width, height] in pixels, 32 to 4096"},
        {R"({"format": 1, "tracker": "t.json", "pages": [{"target": "P"}]})",
         "every page needs \"target\" and a non-empty list of \"keys\""},
        {R"({"format": 1, "tracker": "t.json", "pages": [{"target": "P", "keys": [{"at": 2}, {"at": 1}]}]})",
         "page \"P\": keys must be in time order"},
        {R"({"format": 1, "format": 1})", "line 1: duplicate key \"format\""},
        {R"({"format": 1, "tracker": "t.json", "pages": [{"target": "P", "keys": [{"at": 0}, {"at": 1, "position": [1e20, 0, 0.5]}]}]})",
         "page \"P\" key 2: \"position\" must be [x, y, z] in metres, each from -100 to 100"},
        {R"({"format": 1, "tracker": "t.json", "pages": [{"target": "P", "keys": [{"at": 0, "rotation": [-90, 0, 1e30]}]}]})",
         "page \"P\" key 1: \"rotation\" must be [x, y, z] in degrees, each from -3600 to 3600"},
        {R"({"format": 1, "tracker": "t.json", "pages": [{"target": "P", "keys": [{"at": 1e300}]}]})",
         "page \"P\" key 1: \"at\" must be seconds from -1e6 to 1e6"},
        {R"({"format": 1, "tracker": "t.json", "occlusions": [{"target": "P", "from": 0, "to": 1e300}]})",
         "every occlusion needs \"target\", \"from\" and \"to\" (seconds from -1e6 to 1e6)"},
    };
    for (const Case& c : cases) {
        SyntheticScript s;
        std::string error;
        EXPECT_FALSE(SyntheticScript::Parse(c.text, ".", s, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// A page that passes through the lens's plane, edge on, blurred: never a frame-sized smear of it, and no
// corners thrown far past the frame.
TEST(SyntheticCameraTest, APageAtTheLensIsLeftOutNotSmeared) {
    SyntheticPageTrack page{"Page1", {Key(0, {0, 0, 0}, {0, 0, 0}), Key(1, {0, 0, 0.5}, {0, 0, 0})}};
    SyntheticCamera camera(Script({page}), Book().pictures);
    for (int f = 0; f <= 30; ++f) {
        std::vector<SyntheticTruth> truth;
        cv::Mat frame;
        ASSERT_NO_THROW(frame = camera.Render(f / 30.0, f, &truth)) << "frame " << f;
        EXPECT_EQ(frame.size(), cv::Size(640, 480));
        // An empty truth is accepted, since the page may be left out. Corners that are reported
        // must be of sane size, and a NaN fails too, because it does not compare as less.
        for (const SyntheticTruth& t : truth)
            for (const cv::Point2f& c : t.corners) EXPECT_LT(cv::norm(c), 1e9) << "frame " << f;
    }
}

// Gives each test a temporary folder with one page that can be tracked, one plain page that
// cannot, and a Pages.json listing both. The tracker is one instance for the whole process, so it
// is reset before and after each test to keep backends and pages from leaking into the next.
class ImageBackendTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Tracker::Instance().Reset();
        const auto pages = dir.path() / "pages";
        std::filesystem::create_directories(pages);
        cv::imwrite((pages / "Page1.png").string(), Book().pictures.at("Page1").picture);
        cv::imwrite((pages / "Plain.png").string(), cv::Mat(300, 200, CV_8UC3, cv::Scalar(250, 250, 250)));
        std::ofstream(dir.path() / "Pages.json") << R"({"format": 1, "targets": [
            {"name": "Page1", "image": "pages/Page1.png", "size": [0.21, 0.297]},
            {"name": "Plain", "image": "pages/Plain.png", "size": [0.2, 0.3]}]})";
    }
    void TearDown() override {
        Tracker::Instance().Reset();
        EngineTest::TearDown();
    }
    // Frames of Page1 held in view, as the camera pipeline delivers them.
    CameraFrame Frame(std::uint64_t n) {
        // Built once and shared by the tests that ask for frames. Equal keys at 0 and 100 s hold
        // the page still, so frame numbers up to 3000 show it.
        static SyntheticCamera camera(Script({{"Page1", {Key(0, {0, 0, 0.45}), Key(100, {0, 0, 0.45})}}}), Book().pictures);
        CameraFrame f;
        MakeCameraFrame(camera.Render(n / 30.0, n), camera.intrinsics(), n / 30.0, f);
        f.index = n;
        return f;
    }
    TempDir dir;
};

TEST_F(ImageBackendTest, PicturesAreModelledOnLoadAndAPlainOneIsRefused) {
    Tracker& tracker = Tracker::Instance();
    tracker.SetBackend(std::make_unique<ImageTrackerBackend>(true));
    tracker.AddTrackerData((dir.path() / "Pages.json").string(), false);
    // Loading succeeds although one of the two pages is refused: the good page stays usable, and
    // the plain one is logged as an error exactly once.
    ASSERT_TRUE(tracker.LoadTrackerData());
    EXPECT_EQ(ImageTrackerBackend::Current()->Pages(), std::vector<std::string>{"Page1"});
    EXPECT_EQ(Log::Count(LogLevel::Error,
                         "Tracker data \"" + (dir.path() / "Pages.json").string() +
                             "\": page \"Plain\" has too little texture to track (score 0.00, needs 0.35); the page "
                             "cannot be recognised"),
              1);
}

TEST_F(ImageBackendTest, LockstepGivesEachFrameItsOwnResultWithTheFrame) {
    auto owned = std::make_unique<ImageTrackerBackend>(true);
    // The tracker takes ownership on the next line, so this reference is what the test keeps. It
    // is valid until the tracker is reset or given another backend.
    ImageTrackerBackend& backend = *owned;
    Tracker::Instance().SetBackend(std::move(owned));
    Tracker::Instance().AddTrackerData((dir.path() / "Pages.json").string(), false);
    Tracker::Instance().LoadTrackerData();
    const TrackerDatabase& db = Tracker::Instance().Database();
    TrackingResult r;
    const CameraFrame first = Frame(1);
    ASSERT_TRUE(backend.Track(first, db, r));
    // Fixed steps wait for the frame's own result: the pose belongs to the picture handed in.
    ASSERT_EQ(r.targets.size(), 1u);
    // Compares the pointers to the pixels and not their content: the result must carry the very
    // buffer handed in, not an equal picture from another frame.
    EXPECT_EQ(r.seen.pixels, first.pixels);
    EXPECT_EQ(r.targets[0].name, "Page1");
    EXPECT_EQ(r.targets[0].id, 1);
    EXPECT_TRUE(r.targets[0].IsPresent());
    EXPECT_NEAR(math::PositionOf(r.targets[0].pose).z, 0.45, 0.01);
    const CameraFrame second = Frame(2);
    ASSERT_TRUE(backend.Track(second, db, r));
    EXPECT_EQ(r.seen.pixels, second.pixels);
    EXPECT_EQ(backend.FramesSkipped(), 0u);
}

TEST_F(ImageBackendTest, FreeRunningNeverWaitsForTheWorker) {
    auto owned = std::make_unique<ImageTrackerBackend>(false);
    ImageTrackerBackend& backend = *owned;
    Tracker::Instance().SetBackend(std::move(owned));
    Tracker::Instance().AddTrackerData((dir.path() / "Pages.json").string(), false);
    Tracker::Instance().LoadTrackerData();
    TrackingResult r;
    const CameraFrame frame = Frame(1);
    // Steps far faster than recognition: most frames find the worker busy and are passed over, none waits.
    for (int i = 0; i < 200; ++i) backend.Track(frame, Tracker::Instance().Database(), r);
    EXPECT_GT(backend.FramesSkipped(), 0u);
    // Each call either hands its frame over or skips it, so the two counts add up to the 200
    // calls. They must be read before the extra Track below adds one more.
    EXPECT_EQ(backend.FramesHandedOver() + backend.FramesSkipped(), 200u);
    // Track does not wait in this mode, so the worker is given time to finish here, and one more
    // Track is needed to pick up its result.
    backend.Drain();
    backend.Track(frame, Tracker::Instance().Database(), r);
    ASSERT_EQ(r.targets.size(), 1u);
    EXPECT_EQ(r.targets[0].name, "Page1");
}

TEST(CameraSources, AVideoFileIsACameraThatLoopsAndARealDeviceOpensThroughV4L2) {
    TempDir dir;
    const std::string video = (dir.path() / "book.avi").string();
    SyntheticCamera camera(Script({{"Page5", {Key(0, {0, 0, 0.45}), Key(1, {0.02, 0, 0.45})}}}), Book().pictures);
    {
        // The inner block destroys the writer, which finishes the file before the source below
        // opens it.
        cv::VideoWriter out(video, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, cv::Size(640, 480));
        ASSERT_TRUE(out.isOpened());
        for (int f = 0; f < 10; ++f) out.write(camera.Render(f / 30.0, f));
    }
    std::string error;
    auto source = MakeCameraSource(video, "", error);
    ASSERT_TRUE(source) << error;
    ASSERT_TRUE(source->Open(error)) << error;
    ImageTracker tracker;
    tracker.SetPages(Book().models);
    std::vector<std::string> seen;
    // The file has 10 frames, so 25 reads start it again at the 11th and the 21st. The page then
    // jumps back by only 0.006 m (0.02 m/s for 9/30 s), and the tracker should hold it across the
    // seam.
    for (std::uint64_t n = 1; n <= 25; ++n) {  // past the file's end: it starts again
        CameraFrame frame;
        ASSERT_TRUE(source->Read(n, frame)) << n;
        ASSERT_EQ(frame.width(), 640);
        // The Mat wraps the frame's own bytes without copying, so the frame must outlive it. The
        // cast only satisfies the constructor; the pixels are read and not written.
        cv::Mat rgba(480, 640, CV_8UC4, const_cast<std::uint8_t*>(frame.pixels->data())), grey;
        cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
        for (const TrackedPage& p : tracker.Process(grey, n / 30.0, frame.intrinsics)) seen.push_back(p.name);
    }
    EXPECT_GE(std::count(seen.begin(), seen.end(), "Page5"), 24);
    // With the line above this says that Page5 was seen on at least 24 of the 25 frames and that
    // no other name was reported.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(std::count(seen.begin(), seen.end(), "Page5")));

    EXPECT_FALSE(MakeCameraSource((dir.path() / "none.avi").string(), "", error));
    EXPECT_EQ(error, "--camera: no such video file \"" + (dir.path() / "none.avi").string() + "\"");
    // Ends the test here on a machine without a camera; the video file checks above have already
    // run and still count.
    if (!std::filesystem::exists("/dev/video0")) GTEST_SKIP() << "no V4L2 camera on this machine";
    auto device = MakeCameraSource("/dev/video0", "", error);
    ASSERT_TRUE(device) << error;
    EXPECT_TRUE(device->Open(error)) << error;
}

TEST(TrackerBuild, BuildsFromPicturesAndRefusesAPlainPage) {
    TempDir dir;
    cv::imwrite((dir.path() / "a.png").string(), Book().pictures.at("Page1").picture);
    cv::imwrite((dir.path() / "plain.png").string(), cv::Mat(300, 200, CV_8UC3, cv::Scalar(250, 250, 250)));
    const std::string out = (dir.path() / "Book.trk").string();
    auto refused = RunArbook({"tracker", "build", "--out", out, (dir.path() / "a.png").string() + ":Page1:0.21",
                              (dir.path() / "plain.png").string() + ":Cover:0.2"});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(refused.Has("page \"Cover\" has too little texture to track (score 0.00, needs 0.35)")) << refused.output;
    // One refused page stops the whole build: Page1 was good, yet no file is written, so a book
    // with a page missing cannot pass for complete. That is exit code 1, while a faulty argument,
    // as below, gives 2.
    EXPECT_FALSE(std::filesystem::exists(out));
    auto bad = RunArbook({"tracker", "build", "--out", out, "a.png:Page1:wide"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.Has("\"a.png:Page1:wide\": the width must be in metres, above 0 (e.g. 0.21)")) << bad.output;

    auto built = RunArbook({"tracker", "build", "--out", out, (dir.path() / "a.png").string() + ":Page1:0.21"});
    ASSERT_EQ(built.exitCode, 0) << built.output;
    EXPECT_TRUE(built.Has("Tracker data \"" + out + "\" built: 1 page(s)")) << built.output;
    // The tracker's loader reads it like any tracker data file.
    Log::Clear();
    // This test has no fixture to reset the shared tracker, so it does so itself before loading
    // and again at the end.
    Tracker::Instance().Reset();
    Tracker::Instance().AddTrackerData(out, false);
    EXPECT_TRUE(Tracker::Instance().LoadTrackerData());
    ASSERT_EQ(Tracker::Instance().Database().targets().size(), 1u);
    const TargetDefinition& t = Tracker::Instance().Database().targets()[0];
    EXPECT_EQ(t.name, "Page1");
    ASSERT_TRUE(t.model);
    // Only the width is given on the command line. The height follows from the picture's shape:
    // 0.21 * 543 / 384 is about 0.297.
    EXPECT_NEAR(t.size.y, 0.21 * 543 / 384, 1e-4);
    Tracker::Instance().Reset();
}

TEST(TrackerCheck, PrintsAndOutlinesThePageFoundInEachPicture) {
    TempDir dir;
    cv::imwrite((dir.path() / "a.png").string(), Book().pictures.at("Page1").picture);
    const std::string trk = (dir.path() / "Book.trk").string();
    ASSERT_EQ(RunArbook({"tracker", "build", "--out", trk, (dir.path() / "a.png").string() + ":Page1:0.21"}).exitCode, 0);
    SyntheticCamera camera(Script({{"Page1", {Key(0, {0.02, -0.01, 0.45}), Key(1, {0.02, -0.01, 0.45})}}}), Book().pictures);
    std::vector<SyntheticTruth> truth;
    cv::imwrite((dir.path() / "view.png").string(), camera.Render(0.5, 1, &truth));
    cv::imwrite((dir.path() / "blank.png").string(), cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 120, 140)));
    const auto out = dir.path() / "checked";
    auto r = RunArbook({"tracker", "check", "--out", out.string(), trk, (dir.path() / "view.png").string(),
                        (dir.path() / "blank.png").string(), (dir.path() / "nothing.txt").string()});
    // The text file was never created, so it cannot be read. That sets the exit code, but the
    // other two pictures must still be checked and reported.
    EXPECT_EQ(r.exitCode, 1) << r.output;  // one file could not be read
    EXPECT_TRUE(r.Has("blank.png: no page")) << r.output;
    EXPECT_TRUE(r.Has("nothing.txt\" is neither a picture nor a video that can be read")) << r.output;
    // Eight groups, x and y for each of four corners: corner i is in groups 1 + 2i and 2 + 2i, so
    // corner 3 is in 7 and 8. The corners must be printed in the same order as the camera's truth.
    const std::regex found(R"re(view\.png: Page1 \(([-0-9.]+), ([-0-9.]+)\) \(([-0-9.]+), ([-0-9.]+)\) \(([-0-9.]+), ([-0-9.]+)\) \(([-0-9.]+), ([-0-9.]+)\))re");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m, found)) << r.output;
    ASSERT_EQ(truth.size(), 1u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::stod(m[1 + 2 * i]), truth[0].corners[i].x, 0.5) << "corner " << i;
        EXPECT_NEAR(std::stod(m[2 + 2 * i]), truth[0].corners[i].y, 0.5) << "corner " << i;
    }
    // A picture is written for each input that could be read, also for the blank one where no page
    // was found.
    EXPECT_TRUE(std::filesystem::exists(out / "view.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "blank.png"));
}

}  // namespace
