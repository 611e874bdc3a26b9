// UI on the GL backend: image fill methods, text through FreeType, masks, and a UI canvas over the world.
#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class UiDrawTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        Screen::SetSize(96, 64);
        camera_ = MakeCamera("cam", {1, 1, 1, 1});
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<RectTransform>();
        canvas_->AddComponent<Canvas>();
    }
    // A child rectangle of `size` whose centre sits at `centre` (screen pixels).
    Ref<GameObject> Element(const std::string& name, Vec2 centre, Vec2 size, GameObject* parent = nullptr) {
        auto go = GameObject::Create(name);
        go->transform()->SetParent((parent ? parent : canvas_.get())->transform());
        auto rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = centre;
        rt->sizeDelta = size;
        if (parent) rt->anchoredPosition -= Vec2(0, 0);
        return go;
    }
    Ref<Camera> camera_;
    Ref<GameObject> canvas_;
};

TEST_F(UiDrawTest, FilledImagesShowTheirFillAmountByMethod) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Vec2 centre;
    };
    const Case cases[] = {{FillMethod::Horizontal, 0, 0.5f, {16, 48}},
                          {FillMethod::Vertical, 0, 0.25f, {48, 48}},
                          {FillMethod::Radial360, 2, 0.75f, {80, 48}},  // from the top, clockwise
                          {FillMethod::Radial180, 0, 0.5f, {16, 16}},
                          {FillMethod::Radial90, 0, 0.5f, {48, 16}}};
    for (const auto& c : cases) {
        auto img = Element("fill", c.centre, {28, 28})->AddComponent<Image>();
        img->color = {0.1f, 0.3f, 0.9f, 1};
        img->type = ImageType::Filled;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
    }
    Frames(1);
    Picture p = Screenshot();
    const Color32 blue{26, 77, 230, 255}, white{255, 255, 255, 255};
    // Horizontal half from the left.
    EXPECT_TRUE(Near(p.at(6, 48), blue));
    EXPECT_TRUE(Near(p.at(26, 48), white));
    // Vertical quarter from the bottom.
    EXPECT_TRUE(Near(p.at(48, 37), blue));
    EXPECT_TRUE(Near(p.at(48, 50), white));
    // Three quarters clockwise from the top: the upper-left quarter stays empty.
    EXPECT_TRUE(Near(p.at(86, 54), blue));
    EXPECT_TRUE(Near(p.at(86, 42), blue));
    EXPECT_TRUE(Near(p.at(74, 42), blue));
    EXPECT_TRUE(Near(p.at(74, 54), white));
    // Half of 180 from the bottom edge's middle: the left half.
    EXPECT_TRUE(Near(p.at(8, 10), blue));
    EXPECT_TRUE(Near(p.at(24, 10), white));
    EXPECT_TRUE(MatchesGolden(GoldenDir(), "ui_fill", p));
}

TEST_F(UiDrawTest, TextIsLaidOutInItsRectangleByItsAlignment) {
    auto left = Element("left", {48, 48}, {90, 24})->AddComponent<Text>();
    left->text = "Hello";
    left->fontSize = 16;
    left->color = {0, 0, 0, 1};
    left->alignment = TextAnchor::MiddleLeft;
    auto centre = Element("centre", {48, 16}, {90, 24})->AddComponent<Text>();
    centre->text = "Mia";
    centre->fontSize = 16;
    centre->color = {0.8f, 0, 0, 1};
    centre->alignment = TextAnchor::MiddleCenter;
    Frames(1);
    Picture p = Screenshot();
    auto inkColumns = [&](int y0, int y1, int& first, int& last) {
        first = 1000, last = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y).g < 128) first = std::min(first, x), last = std::max(last, x);
    };
    int f = 0, l = 0;
    inkColumns(36, 60, f, l);
    EXPECT_GE(f, 3);  // starts at the rectangle's left edge
    EXPECT_LE(f, 6);
    EXPECT_GT(l, 30);  // five letters of 16 pixels
    inkColumns(4, 28, f, l);
    EXPECT_NEAR((f + l) / 2.0, 48, 3);  // centred
    EXPECT_TRUE(MatchesGolden(GoldenDir(), "ui_text", p, 8, 6));
}

// World text faces the camera at its object's projected centre, as high as a line of it is there; text
// behind the camera or on a layer the camera does not draw shows nothing.
TEST_F(UiDrawTest, WorldTextIsDrawnAtItsObjectAsHighAsItsLine) {
    auto label = [](const std::string& name, Vec3 at, int layer) {
        auto go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->layer = layer;
        auto t = go->AddComponent<TextMesh>();
        t->text = "Orion";
        t->color = {0.9f, 0, 0, 1};
        t->characterSize = 0.5f;  // a line of 0.7 units
        return t;
    };
    label("shown", {1, 0.5f, 5}, 0);
    label("behind", {0, 0, -5}, 0);
    camera_->cullingMask = ~(1 << 9);
    label("culled", {-1.5f, -1, 5}, 9);
    Frames(1);
    Picture p = Screenshot();
    int x0 = 1000, x1 = -1, y0 = 1000, y1 = -1, culledInk = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Color32 c = p.at(x, y);
            if (c.r > 128 && c.g < 100) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                if (x < 40 && y < 28) ++culledInk;
            }
        }
    const Vec3 centre = camera_->WorldToScreenPoint({1, 0.5f, 5});
    ASSERT_GE(x1, 0) << "no world text drawn";
    EXPECT_NEAR((x0 + x1) / 2.0, centre.x, 3);
    EXPECT_NEAR((y0 + y1) / 2.0, centre.y, 3);
    // 0.7 units at 5 m through a 60-degree view 64 pixels high: a line of about 7.8 pixels.
    EXPECT_GE(y1 - y0 + 1, 4);
    EXPECT_LE(y1 - y0 + 1, 10);
    EXPECT_GT(x1 - x0, 12);  // five letters
    EXPECT_EQ(culledInk, 0);
}

// A model nearer the camera hides world text behind it; one further away does not.
TEST_F(UiDrawTest, WorldTextBehindAModelIsHidden) {
    for (auto [name, at] : {std::pair{"hidden", Vec3(-1.2f, 0, 6)}, {"shown", Vec3(1.2f, 0, 3)}}) {
        auto go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto t = go->AddComponent<TextMesh>();
        t->text = "Orion";
        t->color = {0.9f, 0, 0, 1};
        t->characterSize = 0.3f;
    }
    Quad("front", {-1.2f, 0, 4}, "Unlit/Color", {0, 0, 1, 1}, 2.5f);
    Quad("back", {1.2f, 0, 5}, "Unlit/Color", {0, 0, 1, 1}, 2.5f);
    Frames(1);
    Picture p = Screenshot();
    int left = 0, right = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (const Color32 c = p.at(x, y); c.r > 128 && c.b < 100) ++(x < p.width / 2 ? left : right);
    EXPECT_EQ(left, 0) << "the label behind the near quad shows through it";
    EXPECT_GT(right, 10) << "the label in front of the far quad is hidden";
}

// A tab is space in text, not the font's missing-glyph box.
TEST_F(UiDrawTest, ATabInTextIsSpace) {
    auto text = [&](const std::string& name, Vec2 centre, const std::string& value) {
        auto t = Element(name, centre, {90, 24})->AddComponent<Text>();
        t->text = value;
        t->fontSize = 16;
        t->color = {0, 0, 0, 1};
        t->alignment = TextAnchor::MiddleLeft;
    };
    text("tab", {48, 48}, "\t");
    Frames(1);
    Picture p = Screenshot();
    int ink = 0;
    for (int y = 36; y < 60; ++y)
        for (int x = 0; x < p.width; ++x) ink += p.at(x, y).g < 128;
    EXPECT_EQ(ink, 0);
}

TEST_F(UiDrawTest, AMaskClipsItsChildrenToItsRectangle) {
    auto maskGo = Element("mask", {48, 32}, {40, 20});
    maskGo->AddComponent<Mask>()->showMaskGraphic = false;
    maskGo->AddComponent<Image>();
    auto big = Element("big", {20, 10}, {80, 80}, maskGo.get())->AddComponent<Image>();
    big->color = {0, 0.6f, 0, 1};
    Frames(1);
    Picture p = Screenshot();
    EXPECT_TRUE(Near(p.at(48, 32), {0, 153, 0, 255}));
    EXPECT_TRUE(Near(p.at(48, 50), {255, 255, 255, 255}));  // above the mask
    EXPECT_TRUE(Near(p.at(20, 32), {255, 255, 255, 255}));  // left of it
}

TEST_F(UiDrawTest, TheCanvasDrawsOverTheWorld) {
    Quad("wall", {0, 0, 2}, "Unlit/Color", {1, 0, 0, 1}, 10);
    auto img = Element("panel", {48, 32}, {20, 20})->AddComponent<Image>();
    img->color = {0, 0, 1, 0.5f};
    Frames(1);
    Picture p = Screenshot();
    EXPECT_TRUE(Near(p.at(48, 32), {128, 0, 128, 255}, 3));
    EXPECT_TRUE(Near(p.at(10, 10), {255, 0, 0, 255}));
}

}  // namespace
