// The photo booth through `arbook play`: from the instructions into the booth, an overlay chosen, a photo
// taken, previewed and saved into the gallery album, then the other camera.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

TEST(PhotoBoothScenario, APhotoWithAnOverlayIsSavedIntoTheAlbum) {
    TempDir dir;
    const std::string content = ARBOOK_CONTENT_DIR, data = (dir.path() / "data").string(),
                      shots = (dir.path() / "shots").string();
    auto run = RunArbook({"play", "--content", content, "--data", data, "--scene", "PhotoInstructions", "--headless",
                          "--dt", "0.02", "--seconds", "3.2", "--script", content + "/scripts/photo_booth.json",
                          "--shots", shots, "--shot-every", "100000"});
    if (run.exitCode == 2 && run.Has("OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.Has("[error]")) << run.output;
    const auto photo = std::filesystem::path(data) / "Pictures" / "My Album" / "image 1.png";
    EXPECT_TRUE(run.Has("[info] Saved photo \"" + photo.string() + "\"")) << run.output;
    EXPECT_GT(std::filesystem::file_size(photo), 1000u);
    for (const char* shot : {"instructions.png", "booth.png", "preview.png", "back_camera.png"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(shots) / shot)) << shot;
}

}  // namespace
