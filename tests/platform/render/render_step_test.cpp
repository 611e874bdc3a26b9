// The frame's render step through the test backend: what is drawn, in which order, the before-render
// notifications, and the colour a camera leaves in its target.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

using namespace arbook;
using namespace arbook::testing;
using Strings = std::vector<std::string>;

namespace {

// Builds cameras and quads, runs frames, and checks what the test backend recorded and which
// colours ended up in the targets. Frames(n) drives the enabled cameras, while Render() draws one
// camera directly. Listeners come in two kinds: global ones added on Camera, with an optional
// owner, and hook interfaces on components of the camera's object. The event list is shared by the
// whole file, so a test that compares it must clear it first.
class RenderStepTest : public RenderTest {
protected:
    static Ref<Camera> MakeCamera(const std::string& name, float depth = 0) {
        auto go = GameObject::Create(name);
        auto cam = go->AddComponent<Camera>();
        cam->depth = depth;
        return cam;
    }
    static Ref<GameObject> Quad(const std::string& name, Vec3 pos, int layer = 0) {
        auto go = CreatePrimitive(PrimitiveType::Quad, name);
        go->transform()->SetPosition(pos);
        go->layer = layer;
        return go;
    }
};

// Records, in a shared list, when the camera on its object is about to draw.
std::vector<std::string> g_events;
// Prefixes the object's name with the hook that ran, so one list shows the order of both hooks
// next to the global listeners.
class PreRenderProbe : public Behaviour, public IPreRender, public IPostRender {
public:
    void OnPreRender() override { g_events.push_back("pre:" + gameObject()->name); }
    void OnPostRender() override { g_events.push_back("post:" + gameObject()->name); }
};

TEST_F(RenderStepTest, DrawsEnabledCamerasByDepthWithTheRenderersTheySee) {
    auto front = MakeCamera("front", 1);
    auto back = MakeCamera("back", -1);
    // The mask has one bit per layer, so a quad on the default layer 0 is left out for this
    // camera.
    front->cullingMask = 1 << 5;  // layer 5 only
    Quad("onDefault", {0, 0, 5});
    Quad("onFive", {0, 0, 5}, 5);
    // This quad and the next are on a visible layer but out of view, one behind the camera and one
    // far to its left.
    Quad("behind", {0, 0, -5});
    Quad("farLeft", {-500, 0, 5});
    auto off = Quad("disabled", {0, 0, 5});
    off->GetComponent<MeshRenderer>()->SetEnabled(false);
    auto hidden = Quad("inactive", {0, 0, 5});
    hidden->SetActive(false);
    auto noMesh = GameObject::Create("noMesh");
    // A renderer without a mesh must be passed over without upsetting the frame.
    noMesh->AddComponent<MeshRenderer>();
    auto idle = MakeCamera("idle");
    idle->SetEnabled(false);

    Frames(1);
    auto frame = Backend().LastFrame();
    // Two draws for three cameras, because the idle one is disabled.
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0]->camera, "back");
    // Of the seven objects with a renderer, five drop out: two out of view, one disabled, one
    // inactive and one without a mesh.
    EXPECT_EQ(frame[0]->objects, (Strings{"onDefault", "onFive"}));
    EXPECT_EQ(frame[1]->camera, "front");
    EXPECT_EQ(frame[1]->objects, (Strings{"onFive"}));
    EXPECT_EQ(frame[1]->frame, 1);
    Frames(2);
    // One draw from the first frame and two from the next two.
    EXPECT_EQ(Backend().DrawsOf("front"), 3);
    EXPECT_EQ(Backend().DrawsOf("idle"), 0);
}

TEST_F(RenderStepTest, BeforeRenderNotificationsRunFirstAndDropDeadOwners) {
    auto cam = MakeCamera("cam");
    cam->gameObject()->AddComponent<PreRenderProbe>();
    auto listenerOwner = GameObject::Create("owner");
    g_events.clear();
    // Starts at -1, so that the 0 expected later proves both that the listener ran and that
    // nothing had been drawn by then.
    int drawnBefore = -1;
    Camera::onPreRender.Add(listenerOwner.get(), [&](Camera& c) {
        g_events.push_back("global:" + c.gameObject()->name);
        drawnBefore = Backend().drawCount;
        EXPECT_TRUE(Camera::current() == Ref<Camera>(&c));
    });
    // With no owner the listener is not tied to an object's life, so it is taken off with its
    // token below.
    int token = Camera::onPostRender.Add(nullptr, [&](Camera&) { g_events.push_back("global-post"); });
    Frames(1);
    // The order is nested: the global listener comes before the object's own hook ahead of the
    // draw, and after it once the draw is done.
    EXPECT_EQ(g_events, (Strings{"global:cam", "pre:cam", "post:cam", "global-post"}));
    EXPECT_EQ(drawnBefore, 0);
    // The current camera is set during the callbacks and must be cleared afterwards, or later code
    // would see a stale one.
    EXPECT_TRUE(Camera::current() == nullptr);

    g_events.clear();
    Destroy(listenerOwner);
    Camera::onPostRender.Remove(token);
    Frames(1);
    EXPECT_EQ(g_events, (Strings{"pre:cam", "post:cam"}));
    // The count shows that the dead owner's listener was removed from the list, not merely
    // skipped.
    EXPECT_EQ(Camera::onPreRender.size(), 0u);
}

TEST_F(RenderStepTest, RenderOnceFillsTheTargetWithTheBackgroundColour) {
    auto cam = MakeCamera("capture");
    cam->SetEnabled(false);  // Render() draws a disabled camera too
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {1, 0, 0, 1};
    auto rt = RenderTexture::New(8, 4, 0);
    cam->targetTexture = rt;
    // On a target 8 wide this covers columns 4 to 7, which is why the checks read columns 0, 4 and
    // 7.
    cam->rect = {0.5f, 0, 0.5f, 1};  // the right half only
    cam->Render();
    EXPECT_TRUE(rt->IsCreated());
    ASSERT_EQ(Backend().drawCount, 1);

    auto tex = Texture2D::New(8, 4);
    // ReadPixels takes its source from the active render texture, or from the screen when none is
    // active.
    RenderTexture::active = rt;
    tex->ReadPixels({0, 0, 8, 4}, 0, 0);
    tex->Apply();
    // The active target is a static, so it is reset here to keep later reads from going to this
    // texture.
    RenderTexture::active.Reset();
    EXPECT_EQ(tex->GetPixel32(0, 0), (Color32{0, 0, 0, 0}));  // untouched left half
    EXPECT_EQ(tex->GetPixel32(4, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(tex->GetPixel32(7, 3), (Color32{255, 0, 0, 255}));

    // Released storage comes back clear when the texture is used again.
    rt->Release();
    EXPECT_FALSE(rt->IsCreated());
    // Index 7 is the last column of the first stored row, which was red before the release, so old
    // contents would show here.
    EXPECT_EQ(rt->colorBuffer()[7], (Color32{0, 0, 0, 0}));
}

TEST_F(RenderStepTest, ReadingTheScreenGivesTheLastColourDrawnThere) {
    // A fixed size makes the halves known: the right camera starts at column 50, so column 10
    // shows the left camera's colour and column 60 the right one's.
    Screen::SetSize(100, 50);
    auto left = MakeCamera("left", 0);
    left->clearFlags = CameraClearFlags::SolidColor;
    left->backgroundColor = Color::Blue();
    // The greater depth makes this camera draw second, so its green replaces the blue that the
    // first camera laid over the whole screen.
    auto right = MakeCamera("right", 1);
    right->clearFlags = CameraClearFlags::SolidColor;
    right->backgroundColor = Color::Green();
    right->rect = {0.5f, 0, 0.5f, 1};
    Frames(1);
    auto tex = Texture2D::New(100, 50);
    tex->ReadPixels({0, 0, 100, 50}, 0, 0);
    EXPECT_EQ(tex->GetPixel32(10, 10), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(tex->GetPixel32(60, 10), (Color32{0, 255, 0, 255}));
    // A rectangle past the source is clipped, with a warning, and the rest still copied.
    auto small = Texture2D::New(4, 4);
    // Only columns 98 and 99 and rows 48 and 49 exist in the source, so a 2 by 2 block lands at
    // (0, 0) to (1, 1) and the other pixels stay clear.
    small->ReadPixels({98, 48, 4, 4}, 0, 0);
    EXPECT_EQ(small->GetPixel32(1, 1), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(small->GetPixel32(3, 3), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "ReadPixels into", true), 1);
}

TEST_F(RenderStepTest, ACameraDestroyedByItsOwnListenerDrawsNothing) {
    auto cam = MakeCamera("doomed");
    // Destroys the camera in the middle of its own render step, so the step must check that the
    // camera is still alive after the listeners have run.
    Camera::onPreRender.Add(nullptr, [](Camera& c) { Destroy(c.gameObject()); });
    Frames(1);
    EXPECT_EQ(Backend().drawCount, 0);
}

}  // namespace

namespace {

class BrokenHook : public Behaviour, public IPreRender {
public:
    void OnPreRender() override { throw std::runtime_error("no lens"); }
};

// Three frames give three draws but one error: the first throw disables the hook, so it isn't
// called again. The log says Behaviour because BrokenHook isn't registered and goes by its nearest
// registered base.
TEST_F(RenderStepTest, AFailingPreRenderHookIsDisabledAndTheCameraStillDraws) {
    auto cam = MakeCamera("eye");
    auto hook = cam->gameObject()->AddComponent<BrokenHook>();
    Frames(3);
    EXPECT_EQ(Backend().DrawsOf("eye"), 3);
    EXPECT_FALSE(hook->enabled());
    EXPECT_EQ(Log::Count(LogLevel::Error, "An error in OnPreRender of Behaviour on \"eye\"", true), 1);
}

}  // namespace
