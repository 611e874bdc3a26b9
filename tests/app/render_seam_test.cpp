// What the render step hands the backend: draw items of every kind in the engine's order, and resource
// calls that upload a changed texture once per frame and release a destroyed mesh once.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/rendering.h"
#include "platform/render/webcam_texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/tracker/camera_background.h"
#include "support/app_fixture.h"

namespace arbook::testing {
namespace {

using Kinds = std::vector<DrawKind>;

class RenderSeam : public AppTest {
protected:
    static RecordingRenderBackend& Backend() { return *Rendering::Test(); }
};

TEST_F(RenderSeam, ACanvasSceneYieldsEveryDrawItemInTheEnginesOrder) {
    ASSERT_TRUE(Engine::Get().LoadSceneNow("DrawItems"));
    Frames(3);
    const DrawRecord* rec = Backend().LastOf("ARCamera");
    ASSERT_NE(rec, nullptr);
    // Background, world (mesh, particles), then the canvas in hierarchy order; the mask's own image is hidden.
    EXPECT_EQ(rec->Kinds(), (Kinds{DrawKind::CameraBackground, DrawKind::Mesh, DrawKind::Particles, DrawKind::UiImage,
                                   DrawKind::UiText, DrawKind::UiMaskBegin, DrawKind::UiRawImage, DrawKind::UiMaskEnd}));
    EXPECT_EQ(rec->objects, (std::vector<std::string>{"ARCamera", "Globe",
                                                   "Sparkles", "Timer", "Title", "Window", "Photo", "Window"}));
    const auto& items = rec->items;
    // The background is the camera frame's texture, 160 x 120 synthetic frames in the headless set.
    auto background = GameObject::Find("ARCamera")->GetComponent<CameraBackgroundBehaviour>();
    EXPECT_EQ(items[0].texture, background->texture()->InstanceId());
    EXPECT_EQ(background->width(), 160);
    EXPECT_GT(items[2].particleCount, 0);
    // A radial fill, top-right of the 1920 x 1080 screen, 20 pixels in.
    const UiElement& timer = items[3].ui;
    EXPECT_EQ(timer.type, UiImageType::Filled);
    EXPECT_EQ(timer.fillMethod, UiFillMethod::Radial360);
    EXPECT_FLOAT_EQ(timer.fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(timer.rect.x, 1920 - 20 - 120);
    EXPECT_FLOAT_EQ(timer.rect.y, 1080 - 20 - 120);
    EXPECT_FLOAT_EQ(timer.rect.width, 120);
    EXPECT_EQ(timer.canvasSortingOrder, 1);
    const UiElement& title = items[4].ui;
    EXPECT_EQ(title.text, "Find the page");
    EXPECT_EQ(title.fontSize, 48);
    EXPECT_EQ(title.alignment, UiTextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(title.rect.x, 960 - 400);
    EXPECT_FLOAT_EQ(title.rect.y, 1080 - 40 - 80);
    // The mask's rectangle, and the photo inside it one level down.
    EXPECT_FALSE(items[5].ui.showMaskGraphic);
    EXPECT_FLOAT_EQ(items[5].ui.rect.x, 960 - 200);
    EXPECT_EQ(items[5].ui.depth, 0);
    EXPECT_EQ(items[6].ui.depth, 1);
    EXPECT_FLOAT_EQ(items[6].ui.uvRect.width, 0.5f);
    // Each frame is one BeginFrame/EndFrame pair around the cameras.
    EXPECT_EQ(Backend().framesBegun, 3);
    EXPECT_EQ(Backend().framesEnded, 3);
    EXPECT_FALSE(Backend().inFrame);
}

TEST_F(RenderSeam, ACameraPictureThatDoesNotChangeIsUploadedOnce) {
    ASSERT_TRUE(Engine::Get().LoadSceneNow("DrawItems"));
    Frames(10);
    auto background = GameObject::Find("ARCamera")->GetComponent<CameraBackgroundBehaviour>();
    const ResourceId id = background->texture()->InstanceId();
    EXPECT_GE(background->frameIndex(), 9u);  // a frame came every frame
    EXPECT_EQ(Backend().CountOf(ResourceOp::Created, id), 1);
    EXPECT_EQ(Backend().CountOf(ResourceOp::Changed, id), 0);
}

TEST_F(RenderSeam, ATextureChangedTwiceInOneFrameIsUploadedOnce) {
    auto camera = GameObject::Create("cam")->AddComponent<Camera>();
    auto quad = CreatePrimitive(PrimitiveType::Quad, "quad");
    quad->transform()->SetLocalPosition({0, 0, 5});
    auto texture = Texture2D::New(4, 4);
    texture->name = "paint";
    quad->GetComponent<MeshRenderer>()->material()->SetMainTexture(texture);
    Frames(1);
    const ResourceId id = texture->InstanceId();
    EXPECT_EQ(Backend().CountOf(ResourceOp::Created, id), 1);

    texture->SetPixel(0, 0, Color::Red());
    texture->Apply();
    texture->SetPixel(1, 0, Color::Blue());
    texture->Apply();
    Frames(1);
    EXPECT_EQ(Backend().CountOf(ResourceOp::Changed, id), 1);
    Frames(2);  // nothing changed since
    EXPECT_EQ(Backend().CountOf(ResourceOp::Changed, id), 1);
    EXPECT_EQ(Backend().CountOf(ResourceOp::Created, id), 1);
    // The upload comes before the draw that uses it.
    const auto& log = Backend().resourceRecords();
    EXPECT_EQ(log.back().op, ResourceOp::Changed);
    EXPECT_EQ(log.back().name, "paint");
}

TEST_F(RenderSeam, ACameraTextureOnARawImageUploadsEachNewPictureOnce) {
    ASSERT_TRUE(Engine::Get().LoadSceneNow("DrawItems"));
    auto live = WebCamTexture::New("Back Camera");  // the gradient: a new picture every frame
    ASSERT_TRUE(live->Play());
    GameObject::Find("Photo")->GetComponent<RawImage>()->texture = live;
    Frames(4);
    const ResourceId id = live->InstanceId();
    EXPECT_EQ(Backend().CountOf(ResourceOp::Created, id), 1);
    EXPECT_EQ(Backend().CountOf(ResourceOp::Changed, id), 3);
    EXPECT_EQ(Backend().LastOf("ARCamera")->items[6].texture, id);
}

TEST_F(RenderSeam, EachCanvasDrawsOnTheCamerasItsModeNames) {
    auto screen = GameObject::Create("screen")->AddComponent<Camera>();
    auto eye = GameObject::Create("eye")->AddComponent<Camera>();
    eye->targetTexture = RenderTexture::New(64, 64, 0);
    eye->depth = 5;  // draws last, but into a texture: overlays stay on the screen camera
    auto hud = GameObject::Create("overlay");
    hud->AddComponent<Canvas>();
    GameObject::Create("label")->transform()->SetParent(hud->transform());
    hud->transform()->GetChild(0)->gameObject()->AddComponent<Text>()->text = "hi";
    auto lens = GameObject::Create("lens");
    auto lensCanvas = lens->AddComponent<Canvas>();
    lensCanvas->renderMode = RenderMode::ScreenSpaceCamera;
    lensCanvas->worldCamera = eye;
    lens->AddComponent<Image>();
    auto hidden = GameObject::Create("off");
    hidden->AddComponent<Canvas>()->SetEnabled(false);
    hidden->AddComponent<Image>();
    Frames(1);
    EXPECT_EQ(Backend().LastOf("screen")->objects, (std::vector<std::string>{"label"}));
    EXPECT_EQ(Backend().LastOf("eye")->objects, (std::vector<std::string>{"lens"}));
    // A world canvas is seen through the camera: its rectangle is where its corners land on the screen.
    auto board = GameObject::Create("board");
    board->transform()->SetLocalPosition({0, 0, 10});
    board->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    board->AddComponent<RectTransform>()->sizeDelta = {2, 2};
    board->AddComponent<RawImage>();
    Frames(1);
    const DrawRecord* rec = Backend().LastOf("screen");
    ASSERT_EQ(rec->items.size(), 2u);
    EXPECT_EQ(rec->objects[1], "board");
    const Rect r = rec->items[1].ui.rect;
    EXPECT_NEAR(r.x + r.width / 2, 960, 0.5f);
    EXPECT_NEAR(r.y + r.height / 2, 540, 0.5f);
    EXPECT_NEAR(r.height, 1080 / (10 * std::tan(glm::radians(30.0f))), 0.5f);  // 2 units at 10 m, 60 degrees
}

TEST_F(RenderSeam, ADestroyedMeshIsReleasedOnceAndOnlyIfTheBackendHadIt) {
    auto camera = GameObject::Create("cam")->AddComponent<Camera>();
    auto go = GameObject::Create("blob");
    go->transform()->SetLocalPosition({0, 0, 5});
    auto filter = go->AddComponent<MeshFilter>();
    auto mesh = Mesh::Primitive(PrimitiveType::Cube);
    filter->SetMesh(Mesh::New(*mesh));
    go->AddComponent<MeshRenderer>();
    const ResourceId drawn = filter->sharedMesh->InstanceId();
    const ResourceId neverDrawn = Mesh::New()->InstanceId();  // made and dropped, never drawn
    Frames(1);
    EXPECT_EQ(Backend().CountOf(ResourceOp::Created, drawn), 1);
    filter.Reset();
    Destroy(go);
    go.Reset();
    Frames(3);
    EXPECT_EQ(Backend().CountOf(ResourceOp::Destroyed, drawn), 1);
    EXPECT_EQ(Backend().CountOf(ResourceOp::Destroyed, neverDrawn), 0);
    EXPECT_EQ(Backend().LastOf("cam")->items.size(), 0u);

    // A render texture: storage created and released, and the object gone once.
    auto target = RenderTexture::New(8, 8, 0);
    const ResourceId rt = target->InstanceId();
    target->Create();
    target->Release();
    target.Reset();
    EXPECT_EQ(Backend().CountOf(ResourceOp::Created, rt), 1);
    EXPECT_EQ(Backend().CountOf(ResourceOp::Released, rt), 1);
    EXPECT_EQ(Backend().CountOf(ResourceOp::Destroyed, rt), 1);
}

}  // namespace
}  // namespace arbook::testing
