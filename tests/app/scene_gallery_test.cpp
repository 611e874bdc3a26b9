// The gallery of every scene: each scene's picture after its opening is more than one flat colour, and the labels
// of the buttons on its screen show in the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/engine_fixture.h"
#include "support/golden_image.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

// Pixels of a rectangle that differ from the rectangle's most common colour by more than `tolerance` (summed over
// the channels), and how many pixels the rectangle has.
std::pair<int, int> MarkedPixels(const Picture& p, int x0, int y0, int w, int h, int tolerance) {
    std::map<std::uint32_t, int> counts;
    auto key = [](const arbook::Color32& c) { return (c.r << 16) | (c.g << 8) | c.b; };
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) ++counts[key(p.at(x, y))];
    std::uint32_t common = 0;
    int most = 0;
    for (const auto& [k, n] : counts)
        if (n > most) most = n, common = k;
    const int cr = (common >> 16) & 255, cg = (common >> 8) & 255, cb = common & 255;
    int marked = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto c = p.at(x, y);
            marked += std::abs(c.r - cr) + std::abs(c.g - cg) + std::abs(c.b - cb) > tolerance;
        }
    return {marked, w * h};
}

TEST(SceneGallery, EveryScenesPictureShowsMoreThanOneColourAndItsButtonsLabels) {
    TempDir dir;
    auto r = RunArbook({"demo", "--scenes-only", "--content", ARBOOK_CONTENT_DIR, "--out", dir.path().string()});
    if (r.exitCode == 2 && r.Has("no OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "scenes.png"));
    const auto index = ReadJsonFile((dir.path() / "scenes" / "index.json").string());
    int scenes = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ARBOOK_CONTENT_DIR) / "scenes"))
        scenes += e.path().extension() == ".json";
    ASSERT_EQ(static_cast<int>(index.size()), scenes) << "one picture per scene";
    int labels = 0;
    for (const auto& entry : index) {
        const std::string scene = entry["scene"];
        Picture p;
        std::string error;
        ASSERT_TRUE(ReadPng(dir.path() / "scenes" / entry["picture"].get<std::string>(), p, error)) << error;
        // A star field is mostly sky; a flat screen has no pixel off its colour.
        const auto [marked, all] = MarkedPixels(p, 0, 0, p.width, p.height, 24);
        EXPECT_GT(marked, all / 1000) << scene << ": the picture is one flat colour";
        for (const auto& label : entry["labels"]) {
            const auto& rc = label["rect"];
            const int x = static_cast<int>(rc[0].get<float>()), y = static_cast<int>(rc[1].get<float>());
            const int w = std::min(static_cast<int>(rc[2].get<float>()), p.width - x);
            const int h = std::min(static_cast<int>(rc[3].get<float>()), p.height - y);
            // The glyphs stand clearly off their button.
            const auto [glyphs, area] = MarkedPixels(p, x, y, w, h, 90);
            EXPECT_GE(glyphs, std::max(12, area / 400))
                << scene << ": the label \"" << label["text"].get<std::string>() << "\" of " << label["button"]
                << " is not in the picture";
            ++labels;
        }
    }
    EXPECT_GT(labels, 10) << "the menus' buttons are among the labels checked";
}

}  // namespace
