// A glTF model drawn by the GL backend: lit, with its striped base-colour texture, its parts in place.
#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/core/asset.h"
#include "platform/core/paths.h"
#include "platform/render/model.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using ModelDrawTest = GlTest;

TEST_F(ModelDrawTest, TheRocketStandsLitWithItsStripesAndRedNose) {
    Paths::SetContent(ARBOOK_CONTENT_DIR);
    Screen::SetSize(64, 96);
    auto cam = MakeCamera("cam", {0.55f, 0.8f, 0.95f, 1});
    cam->transform()->SetPosition({0, 0.5f, -1.4f});
    auto holder = GameObject::Create("Holder");
    auto inst = holder->AddComponent<ModelInstance>();
    std::string error;
    inst->model = AssetDatabase::Load<Model>("models/Rocket", &error);
    ASSERT_TRUE(inst->model) << error;
    inst->Build();
    Frames(1);
    Picture p = Screenshot();
    // The nose cone near the top is red, the lower body white-ish (lit), the sky around them.
    auto reddish = [](Color32 c) { return c.r > 120 && c.g < 80 && c.b < 80; };
    auto whitish = [](Color32 c) { return c.r > 150 && c.g > 150 && c.b > 140 && std::abs(c.r - c.g) < 30; };
    bool redTop = false;
    for (int y = 70; y < 86; ++y) redTop = redTop || reddish(p.at(32, y));
    EXPECT_TRUE(redTop);
    int white = 0;
    for (int y = 15; y < 35; ++y) white += whitish(p.at(32, y)) ? 1 : 0;
    EXPECT_GT(white, 10);
    EXPECT_TRUE(Near(p.at(2, 90), {140, 204, 242, 255}));
    EXPECT_TRUE(MatchesGolden(GoldenDir(), "rocket", p, 8, 20));
}

}  // namespace
