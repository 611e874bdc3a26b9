// Target handler events, the kit components in scene data, and the camera background.
#include "platform/core/scene_data.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "tracker_fixture.h"

namespace arbook::testing {
namespace {

// Checks what a scene builds on top of the tracker: the target handler's found and lost events,
// components loaded from scene JSON, the camera background and the zoom range. The handler tests
// call OnTrackSuccess and OnTrackFail directly, so no camera or backend takes part in them. The
// background tests pass tracking states to UpdateFrame, either taken from Tracker::UpdateState
// after a synthetic frame source is set and started, or built by hand. Tracker and TrackerCamera
// are singletons, so frame numbers and zoom carry on from one call to the next within a test.
class TrackerComponents : public TrackerTest {};

TEST_F(TrackerComponents, EventsCallSubscribersUntilTheyUnsubscribe) {
    auto go = GameObject::Create("Page");
    auto handler = go->AddComponent<ImageTargetHandler>();
    std::vector<std::string> calls;
    auto a = handler->found.Subscribe([&] { calls.push_back("a"); });
    handler->found.Subscribe([&] { calls.push_back("b"); });
    handler->lost.Subscribe([&] { calls.push_back("lost"); });

    // The handler does not filter repeats: found is raised on both success calls although the page
    // is already tracked at the second. That gives a and b, then b alone once a is gone, then
    // lost.
    handler->OnTrackSuccess(1, "Page", Mat4(1.0f));
    EXPECT_TRUE(handler->found.Unsubscribe(a));
    // A token works once; using it again reports false and removes nobody.
    EXPECT_FALSE(handler->found.Unsubscribe(a));
    handler->OnTrackSuccess(1, "Page", Mat4(1.0f));
    handler->OnTrackFail();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "b", "lost"}));
    EXPECT_FALSE(handler->IsTracked());
}

TEST_F(TrackerComponents, UnsubscribingWhileRaisedSkipsTheRemovedCallback) {
    auto handler = GameObject::Create("Page")->AddComponent<ImageTargetHandler>();
    std::vector<std::string> calls;
    // Declared ahead of the first callback, which captures it by reference. It holds 0 until the
    // second Subscribe returns, and is read only when the event is raised.
    TargetEvent::Token second = 0;
    handler->lost.Subscribe([&] {
        calls.push_back("first");
        handler->lost.Unsubscribe(second);
        // Growing the list from inside a callback must not extend the round in progress, so
        // "added" is missing from the expected calls.
        handler->lost.Subscribe([&] { calls.push_back("added"); });
    });
    second = handler->lost.Subscribe([&] { calls.push_back("second"); });
    handler->OnTrackFail();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(TrackerComponents, DeadSubscriberIsNeverCalled) {
    auto handler = GameObject::Create("Page")->AddComponent<ImageTargetHandler>();
    auto listener = GameObject::Create("Listener");
    int calls = 0;
    // The second argument ties the subscription to the listener's lifetime.
    handler->found.Subscribe([&] { ++calls; }, listener.get());
    handler->OnTrackSuccess(1, "Page", Mat4(1.0f));
    Destroy(listener);
    // Raised before a frame has run since Destroy, and again after one. The count stays at 1, so
    // the callback stops at the Destroy call itself.
    handler->OnTrackSuccess(1, "Page", Mat4(1.0f));
    Frames(1);
    handler->OnTrackSuccess(1, "Page", Mat4(1.0f));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handler->found.SubscriberCount(), 0u);
}

TEST_F(TrackerComponents, KitComponentsLoadFromSceneData) {
    Engine::Get().RegisterSceneText("AR", R"({"format": 1, "scene": "AR", "objects": [
        {"id": "cam", "name": "ARCamera", "components": [{"type": "CameraBackgroundBehaviour"}]},
        {"id": "p1", "name": "Page1", "components": [{"type": "ImageTargetHandler", "fields": {
            "targetName": "Page1", "trackerDataFileName": "tracker/Pages.json", "storageType": 0}}]},
        {"id": "p2", "name": "Page2", "components": [{"type": "TestTrackableEventHandler", "fields": {
            "targetName": "Page2", "trackerDataFileName": "/opt/pages/Extra.json", "storageType": "AbsolutePath"}},
            {"type": "FeaturePointBehaviour"}]}
    ]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("AR"));

    // The lookup includes derived types: the TestTrackableEventHandler on Page2 is the second
    // result. The two objects also give storageType in both accepted forms, the number 0 and the
    // name "AbsolutePath".
    auto handlers = Engine::Get().FindObjectsOfType<ImageTargetHandler>();
    ASSERT_EQ(handlers.size(), 2u);
    EXPECT_EQ(handlers[0]->targetName, "Page1");
    EXPECT_EQ(handlers[0]->trackerDataFileName, "tracker/Pages.json");
    EXPECT_EQ(handlers[0]->storageType, TrackerStorage::Packaged);
    EXPECT_EQ(handlers[1]->storageType, TrackerStorage::AbsolutePath);
    EXPECT_TRUE(handlers[1].As<TestTrackableEventHandler>());
    EXPECT_TRUE(Engine::Get().FindObjectOfType<FeaturePointBehaviour>());
    EXPECT_TRUE(Engine::Get().FindObjectOfType<CameraBackgroundBehaviour>());
}

TEST_F(TrackerComponents, CameraBackgroundDrawsEachFrameOnceItsTextureExists) {
    auto background = GameObject::Create("ARCamera")->AddComponent<CameraBackgroundBehaviour>();
    EXPECT_FALSE(background->TextureCreated());

    TrackerCamera::Instance().SetFrameSource(std::make_unique<SyntheticTrackerFrames>(8, 4));
    ASSERT_TRUE(TrackerCamera::Instance().Start());
    auto state = Tracker::Instance().UpdateState();
    ASSERT_TRUE(state);
    background->UpdateFrame(*state);
    ASSERT_TRUE(background->TextureCreated());
    EXPECT_EQ(background->width(), 8);
    EXPECT_EQ(background->height(), 4);
    EXPECT_EQ(background->pixels(), state->image.pixels->bytes());
    EXPECT_EQ(background->frameIndex(), 1u);

    // A disabled background draws nothing; an empty state draws nothing either.
    background->SetEnabled(false);
    // The state is still taken from the tracker, so the camera moves on to frame 2 although the
    // disabled background ignores it. That is why the next frame drawn has index 3 and not 2.
    background->UpdateFrame(*Tracker::Instance().UpdateState());
    EXPECT_EQ(background->frameIndex(), 1u);
    background->SetEnabled(true);
    background->UpdateFrame(TrackingState{});
    EXPECT_EQ(background->frameIndex(), 1u);
    background->UpdateFrame(*Tracker::Instance().UpdateState());
    EXPECT_EQ(background->frameIndex(), 3u);
}

// The camera showing a picture of a known lens sees what the lens saw: a 4:3 picture of 60 degrees fills a
// 16:9 view with its middle rows (46.8 degrees), a 4:3 or narrower view with all of them (60).
TEST_F(TrackerComponents, TheBackgroundCameraTakesTheFieldOfViewOfTheRowsItShows) {
    auto go = GameObject::Create("ARCamera");
    auto camera = go->AddComponent<Camera>();
    // Sits on the same object as the camera whose field of view UpdateFrame is expected to change.
    auto background = go->AddComponent<CameraBackgroundBehaviour>();
    TrackingState state;
    state.image.pixels = PixelBuffer::Zeros(640, 480);
    state.image.index = 1;
    // Worked case for 1920x1080: a 640 pixel wide picture filling 16:9 shows 640 * 9 / 16 = 360 of
    // its 480 rows, so the angle is 2 * atan(tan(30) * 360 / 480) = 46.83 degrees. The square view
    // cuts the sides instead and keeps all rows, hence 60.
    state.image.intrinsics = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    const struct {
        int width, height;
        float fov;
    } cases[] = {{1920, 1080, 46.83f}, {1280, 960, 60}, {1000, 1000, 60}};
    for (const auto& c : cases) {
        Screen::SetSize(c.width, c.height);
        background->UpdateFrame(state);
        EXPECT_NEAR(camera->fieldOfView, c.fov, 0.01f) << c.width << "x" << c.height;
    }
    // A picture without a known lens leaves the designer's field of view.
    camera->fieldOfView = 50;
    state.image.intrinsics = {};
    background->UpdateFrame(state);
    EXPECT_EQ(camera->fieldOfView, 50);
}

TEST_F(TrackerComponents, CameraZoomStaysWithinTheDeviceRange) {
    TrackerCamera& camera = TrackerCamera::Instance();
    camera.SetFrameSource(std::make_unique<SyntheticTrackerFrames>(8, 8, 4.0f));
    EXPECT_EQ(camera.GetMaxZoom(), 4.0f);
    camera.SetZoom(2.5f);
    EXPECT_EQ(camera.GetZoom(), 2.5f);
    // Values outside the range are clamped, not refused: 9 becomes the maximum of 4 and -1 becomes
    // 0.
    camera.SetZoom(9);
    EXPECT_EQ(camera.GetZoom(), 4.0f);
    camera.SetZoom(-1);
    EXPECT_EQ(camera.GetZoom(), 0.0f);
}

}  // namespace
}  // namespace arbook::testing
