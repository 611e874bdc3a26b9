// The lookup a coloring model wears its capture through: printed regions found on a tiny template, texels
// sent to themselves or into the nearest region, the encoding, and the content's lookups
// being exactly what the tool makes from the content's models and pages.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "../../tools/coloring_art.h"
#include "../../tools/coloring_lookup.h"
#include "platform/render/model.h"

using namespace arbook;
namespace lookup = arbook::coloring_lookup;

namespace {

// A 40 x 40 template, one texel per pixel: a frame from (5, 5) to (34, 34) split by a two-pixel line at
// x 24 and 25 into a wide left region (x 6..23) and a narrow right one (x 26..33).
cv::Mat Template() {
    cv::Mat t(40, 40, CV_8UC3, cv::Scalar(230, 240, 250));
    cv::rectangle(t, {5, 5}, {34, 34}, cv::Scalar(20, 20, 20), 1);
    cv::rectangle(t, {24, 6}, {25, 33}, cv::Scalar(20, 20, 20), cv::FILLED);
    return t;
}

// The texture coordinate of the middle of pixel (x, y) of a 40 x 40 picture, (0, 0) bottom-left.
cv::Vec2f Centre(int x, int y) { return {(x + 0.5f) / 40, 1 - (y + 0.5f) / 40}; }

TEST(ColoringLookup, RegionsAreThePaperTheLinesEnclose) {
    const cv::Mat regions = lookup::PrintedRegions(Template());
    struct Case {
        int x, y;
        bool region;
    } cases[] = {{10, 20, true}, {30, 20, true}, {5, 20, false} /* the frame */, {24, 20, false} /* the line */,
                 {2, 2, false} /* the paper around */, {39, 39, false}};
    for (const Case& c : cases) EXPECT_EQ(regions.at<std::uint8_t>(c.y, c.x) != 0, c.region) << c.x << ", " << c.y;
}

TEST(ColoringLookup, TexelsInsideSampleThemselvesOthersTheNearestRegionsInnerHalf) {
    // Well inside: more than one pixel from the lines, so x 7..22 on the left, 27..32 on the right. A texel
    // elsewhere samples the inner half of the region nearest to it: x and y 10..19 and 10..29 on the left
    // (at most 9 from its lines), x 28..31 on the right (at most 4).
    const cv::Mat targets = lookup::Targets(lookup::PrintedRegions(Template()), 40, 1.0);
    ASSERT_FALSE(targets.empty());
    struct Case {
        int x, y;       // the texel
        int tx, ty;     // the pixel it samples
    } cases[] = {
        {10, 20, 10, 20}, {30, 20, 30, 20}, {7, 7, 7, 7},  // inside: themselves
        {6, 20, 10, 20},                                   // next to the frame: the inner half
        {24, 20, 19, 20}, {25, 20, 28, 20},                // on the dividing line: the nearer side
        {5, 15, 10, 15},                                   // on the frame
        {1, 20, 10, 20}, {20, 38, 19, 29},                 // the paper around: straight in
        {0, 0, 10, 10},                                    // outside at the corner: the nearest corner
    };
    for (const Case& c : cases) {
        const cv::Vec2f got = targets.at<cv::Vec2f>(c.y, c.x), want = Centre(c.tx, c.ty);
        EXPECT_FLOAT_EQ(got[0], want[0]) << "texel " << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(got[1], want[1]) << "texel " << c.x << ", " << c.y;
    }
    // A margin wider than half a region keeps the region's inner half: with 4 pixels, the narrow right one
    // (x 26..33, at most 4 from its lines) what lies more than 2 from them, the wide left one (x 6..23) more
    // than 4.
    const cv::Mat wide = lookup::Targets(lookup::PrintedRegions(Template()), 40, 4.0);
    EXPECT_FLOAT_EQ(wide.at<cv::Vec2f>(20, 26)[0], Centre(28, 20)[0]);
    EXPECT_FLOAT_EQ(wide.at<cv::Vec2f>(20, 12)[0], Centre(12, 20)[0]);
    EXPECT_FLOAT_EQ(wide.at<cv::Vec2f>(20, 7)[0], Centre(10, 20)[0]);
    // No region at all: nothing to sample.
    const cv::Mat blank(20, 20, CV_8UC3, cv::Scalar::all(230));
    EXPECT_TRUE(lookup::Targets(lookup::PrintedRegions(blank), 20, 1.0).empty());
}

TEST(ColoringLookup, TheEncodingKeepsSixteenBitsAndNoDisplacementIsExact) {
    const cv::Mat targets = lookup::Targets(lookup::PrintedRegions(Template()), 40, 1.0);
    const cv::Mat encoded = lookup::Encode(targets);
    // A texel sampling itself: 0x8000 on both axes (BGRA: v high, u low, u high, v low).
    EXPECT_EQ(encoded.at<cv::Vec4b>(20, 10), cv::Vec4b(0x80, 0x00, 0x80, 0x00));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const cv::Vec2f back = lookup::Decode(encoded, x, y), want = targets.at<cv::Vec2f>(y, x);
            ASSERT_NEAR(back[0], want[0], 0.6f / lookup::kScale) << x << ", " << y;
            ASSERT_NEAR(back[1], want[1], 0.6f / lookup::kScale) << x << ", " << y;
        }
    EXPECT_EQ(lookup::EncodeComponent(-1), 1);
    EXPECT_EQ(lookup::EncodeComponent(1), 65535);
    EXPECT_EQ(lookup::EncodeComponent(0.5f), 32768 + 16384);
}

TEST(ColoringLookup, CoverageCountsThePartsTexelsOnTheirRegion) {
    const cv::Mat targets = lookup::Targets(lookup::PrintedRegions(Template()), 40, 1.0);
    // A triangle well inside the left region, and one on the paper around, partly outside the texture.
    const lookup::Coverage inside = lookup::Cover({{Centre(8, 10), Centre(20, 10), Centre(8, 22)}}, targets);
    EXPECT_GT(inside.texels, 50);
    EXPECT_EQ(inside.printed, inside.texels);
    EXPECT_EQ(inside.outside, 0);
    const lookup::Coverage around =
        lookup::Cover({{cv::Point2f(-0.1f, 0.9f), cv::Point2f(0.1f, 1.0f), cv::Point2f(0.0f, 0.8f)}}, targets);
    EXPECT_GT(around.texels, 0);
    EXPECT_EQ(around.printed, 0);
    EXPECT_EQ(around.outside, 1);
}

// The content's lookups are reproducible: what the tool makes from the model and its printed page.
TEST(ColoringLookup, TheContentsLookupsAreWhatTheToolMakes) {
    const std::string content = ARBOOK_CONTENT_DIR;
    struct Case {
        const char* model;
        const char* page;
        const char* lookup;
    } cases[] = {{"House", "ColoringHouse", "House"}, {"ColoringRocket", "ColoringRocket", "ColoringRocket"}};
    for (const Case& c : cases) {
        const cv::Mat page = cv::imread(content + "/images/pages/" + c.page + ".png", cv::IMREAD_COLOR);
        const cv::Mat stored = cv::imread(content + "/images/lookups/" + c.lookup + ".png", cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(page.empty()) << c.page;
        ASSERT_FALSE(stored.empty()) << c.lookup;
        ASSERT_EQ(stored.type(), CV_8UC4) << c.lookup;
        const cv::Mat drawing = page(coloring_art::DrawingRect(page.size()));
        const cv::Mat made = lookup::Encode(lookup::DrawingTargets(drawing, stored.cols));
        ASSERT_EQ(made.size(), stored.size()) << c.lookup;
        EXPECT_EQ(cv::norm(made, stored, cv::NORM_INF), 0) << c.lookup << ": run make_coloring_lookup again";
        // The rocket's parts the page does not show lie off its printed regions: all their colour comes from
        // the nearest one.
        std::string error;
        const auto model = Model::LoadFile(content + "/models/" + c.model + ".gltf", error);
        ASSERT_TRUE(model) << error;
        for (const auto& node : model->nodes) {
            if (node.name.find("Back") == std::string::npos || node.parts.empty()) continue;
            const auto& mesh = *node.parts[0].mesh;
            const lookup::Coverage cover = lookup::Cover(lookup::Triangles(mesh.uv(), mesh.triangles()),
                                                         lookup::DrawingTargets(drawing, stored.cols));
            EXPECT_GT(cover.texels, 0) << node.name;
            EXPECT_EQ(cover.printed, 0) << node.name;
        }
    }
}

}  // namespace
