// The viewing mode, the cameras it chooses, and the way back out of a VR scene.
#include <gtest/gtest.h>

#include <vector>

#include "interaction/gaze_reticle.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "vr/stereo_ar_helper.h"
#include "vr/stereo_vr_helper.h"
#include "vr/vr_back_button.h"
#include "vr/xr_helper.h"
#include "vr_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Builds the helpers by hand in each viewing mode, then checks which camera or rig they switch on
// and when the way back runs its callback. A test sets the mode first and then calls MakeHelper,
// because the helper picks its camera as its object becomes active. StartBack starts the routine,
// whose callback leaves the time and the fade's alpha in the members below, while Watch steps
// frames and records the countdown. Time moves on only through Frames, 0.02 s each, so anything
// checked before the first such call happened within the call that started it.
class Stereo : public VrTest {
protected:
    // A VR helper with both cameras, the warning and its two countdown texts, woken in the current mode.
    Ref<StereoVRHelper> MakeHelper(float warningSeconds = 7) {
        auto go = GameObject::Create("vr");
        // Kept inactive until every field is set, since activating the object is what wakes the
        // helper and makes it use its cameras.
        go->SetActive(false);
        auto h = go->AddComponent<StereoVRHelper>();
        h->monoCamera = GameObject::Create("mono");
        h->stereoCamera = GameObject::Create("stereo");
        h->vrWarning = GameObject::Create("warning");
        // Starts hidden, so a test that finds the warning active knows BackToMono showed it.
        h->vrWarning->SetActive(false);
        h->countDown1 = MakeText("count1");
        h->countDown2 = MakeText("count2");
        h->warningSeconds = warningSeconds;
        go->SetActive(true);
        return h;
    }
    // Runs BackToMono on the helper's own object, recording every countdown text and the callback.
    void StartBack(const Ref<StereoVRHelper>& h) {
        h->StartRoutine(h->BackToMono([this, h] {
            calledAt = Time::time;
            calledWithAlpha = ScreenFade::Instance ? Alpha(ScreenFade::Instance) : -1;
        }));
    }
    // Steps frames, noting each new text of the first countdown.
    void Watch(const Ref<StereoVRHelper>& h, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The text is sampled before each step, so the one already there when Watch begins
            // counts too. Testing empty() first keeps back() off an empty vector. The lists
            // survive between calls, so a second Watch carries on without noting the current text
            // again.
            if (shown.empty() || shown.back() != h->countDown1->text) {
                if (!h->countDown1->text.empty()) {
                    shown.push_back(h->countDown1->text);
                    shownAt.push_back(Time::time);
                }
            }
            Frames(1);
        }
    }
    // Stays -1 until the callback runs; a test that starts several ways back has to reset it for
    // each.
    float calledAt = -1;
    // -2 means the callback has not run, -1 that it ran with no fade registered; otherwise it is
    // the overlay's alpha at that moment.
    float calledWithAlpha = -2;
    std::vector<std::string> shown;
    std::vector<float> shownAt;
};

// IsStereo separates full screen from the other two modes, and mixedMode then tells mixed from
// headset. The order matters: full screen leaves the flag that mixed set, so the headset step
// proves that choosing headset clears it.
TEST_F(Stereo, MenuChoicesSetTheTwoFlags) {
    EXPECT_FALSE(XRHelper::IsStereo);
    EXPECT_FALSE(XRHelper::mixedMode);
    XRHelper::SetViewingMode(ViewingMode::Mixed);
    EXPECT_TRUE(XRHelper::IsStereo && XRHelper::mixedMode);
    XRHelper::SetViewingMode(ViewingMode::FullScreen);  // leaves mixedMode: it is read only with IsStereo
    EXPECT_FALSE(XRHelper::IsStereo);
    EXPECT_EQ(XRHelper::CurrentViewingMode(), ViewingMode::FullScreen);
    XRHelper::SetViewingMode(ViewingMode::Headset);
    EXPECT_TRUE(XRHelper::IsStereo);
    EXPECT_FALSE(XRHelper::mixedMode);
    ViewingMode m;
    EXPECT_TRUE(XRHelper::ParseViewingMode("mixed", m));
    EXPECT_EQ(m, ViewingMode::Mixed);
    EXPECT_FALSE(XRHelper::ParseViewingMode("Stereo", m));
}

TEST_F(Stereo, AVrSceneActivatesTheCameraOfTheMode) {
    struct Case {
        ViewingMode mode;
        bool stereo;
    };
    // Helpers from earlier passes stay alive, which is what lets the last check see Instance move
    // to the newest.
    for (Case c : {Case{ViewingMode::FullScreen, false}, Case{ViewingMode::Headset, true}, Case{ViewingMode::Mixed, true}}) {
        XRHelper::SetViewingMode(c.mode);
        auto h = MakeHelper();
        EXPECT_EQ(h->monoCamera->activeSelf(), !c.stereo) << XRHelper::ViewingModeName(c.mode);
        EXPECT_EQ(h->stereoCamera->activeSelf(), c.stereo);
        EXPECT_EQ(h->mainCamera.get(), (c.stereo ? h->stereoCamera : h->monoCamera).get());
        EXPECT_EQ(StereoVRHelper::Instance.get(), h.get());  // the newest replaces the older
    }
}

TEST_F(Stereo, BeforeItsFirstFrameTheHelperGivesTheButtonItsCameraAndShowsTheReticle) {
    auto reticleObject = GameObject::Create("reticle");
    auto reticle = reticleObject->AddComponent<GazeReticle>();
    // Switched off first, so that finding it on after one frame shows the helper did it.
    reticle->ToggleOnOff(false);
    auto buttonObject = GameObject::Create("back");
    GameObject::Create("button", buttonObject->transform());
    auto button = buttonObject->AddComponent<VrBackButton>();
    XRHelper::SetViewingMode(ViewingMode::Headset);
    auto h = MakeHelper();
    Frames(1);
    EXPECT_EQ(button->cameraTransform.get(), h->stereoCamera->transform());
    EXPECT_TRUE(reticle->isOn);
}

TEST_F(Stereo, BackToMonoRunsItsCallbackAtOnceOutsideMixedMode) {
    for (ViewingMode mode : {ViewingMode::FullScreen, ViewingMode::Headset}) {
        XRHelper::SetViewingMode(mode);
        // In the full-screen pass the flag stays set, to show that it has no effect without
        // IsStereo. The headset pass has to clear it, or the two flags together would mean mixed
        // mode.
        XRHelper::mixedMode = true;  // read only together with IsStereo...
        if (mode == ViewingMode::Headset) XRHelper::mixedMode = false;
        MakeFade();
        auto h = MakeHelper();
        // No frame runs between the passes, so Time::time is the same in both; without this reset
        // the first pass's value would satisfy the check in the second.
        calledAt = -1;
        StartBack(h);
        EXPECT_EQ(calledAt, Time::time) << XRHelper::ViewingModeName(mode);  // within the starting call
        EXPECT_FALSE(h->vrWarning->activeSelf());
        EXPECT_EQ(h->countDown1->text, "");
    }
}

TEST_F(Stereo, MixedModeCountsSevenToOneThenFadesOut) {
    XRHelper::SetViewingMode(ViewingMode::Mixed);
    auto fade = MakeFade();
    fade->FadeOut();
    // 0.6 s, longer than the 0.5 s fade, so the screen is fully black before the way back starts.
    Frames(30);  // the caller left the screen black
    auto h = MakeHelper();
    const float start = Time::time;
    StartBack(h);
    EXPECT_TRUE(h->vrWarning->activeSelf());
    EXPECT_EQ(h->countDown2->text, "7");
    Watch(h, 25);  // the fade-in lifts the black during the first half second
    EXPECT_FALSE(OverlayActive(fade));
    // With the 25 frames before it this makes 8.5 s, enough for the 7 s countdown and the 0.5 s
    // fade-out.
    Watch(h, 400);
    EXPECT_EQ(shown, (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1"}));
    // A change is only seen on a frame boundary, so the tolerance allows one 0.02 s frame and a
    // little rounding.
    for (std::size_t i = 1; i < shownAt.size(); ++i) EXPECT_NEAR(shownAt[i] - shownAt[i - 1], 1.0f, 0.03f);
    EXPECT_EQ(h->countDown2->text, "1");
    // 7 s of countdown and a 0.5 s fade-out, then the callback, with the screen black.
    EXPECT_NEAR(calledAt - start, 7.5f, 0.05f);
    EXPECT_EQ(calledWithAlpha, 1);
    EXPECT_TRUE(h->vrWarning->activeSelf());  // the next scene load takes it away
}

TEST_F(Stereo, CountdownRoundsHalvesToEvenAndSkipsWhenNotPositive) {
    XRHelper::SetViewingMode(ViewingMode::Mixed);
    MakeFade();
    auto h = MakeHelper(2.5f);
    const float start = Time::time;
    StartBack(h);
    std::vector<std::string> texts;
    for (int second = 0; second < 3; ++second) {
        Frames(25);  // half way through each second
        texts.push_back(h->countDown1->text);
        Frames(25);
    }
    Frames(30);
    // The remaining 2.5, 1.5 and 0.5 s round to 2, 2 and 0. A started second is counted in full,
    // so 2.5 s takes three seconds, and the fade-out brings the callback to 3.5 s.
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "2", "0"}));
    EXPECT_NEAR(calledAt - start, 3.5f, 0.05f);

    for (float seconds : {0.0f, -1.0f}) {
        auto zero = MakeHelper(seconds);
        calledAt = -1;
        const float t0 = Time::time;
        StartBack(zero);
        EXPECT_EQ(zero->countDown1->text, "");
        Frames(30);
        EXPECT_NEAR(calledAt - t0, 0.5f, 0.05f) << seconds;  // straight to the fade-out
    }
}

TEST_F(Stereo, MixedModeWithoutAFadeGoesOnToTheCallbackAfterTheCountdown) {
    XRHelper::SetViewingMode(ViewingMode::Mixed);
    auto h = MakeHelper(2);
    const float start = Time::time;
    StartBack(h);
    // 2.2 s, just past the countdown; with no fade to wait for, the callback comes at 2 s and not
    // at 2.5 s.
    Frames(110);
    EXPECT_NEAR(calledAt - start, 2.0f, 0.03f);
    EXPECT_EQ(calledWithAlpha, -1);
}

TEST_F(Stereo, BackToMonoEndsWithTheComponentItRunsOn) {
    XRHelper::SetViewingMode(ViewingMode::Mixed);
    MakeFade();
    auto h = MakeHelper(2);
    auto runnerObject = GameObject::Create("runner");
    auto runner = runnerObject->AddComponent<VrBackButton>();
    // The routine belongs to the helper but runs on another object's component; the helper itself
    // stays alive throughout.
    runner->StartRoutine(h->BackToMono([this] { calledAt = Time::time; }));
    Frames(10);
    Destroy(runnerObject);
    // 4.2 s in all, well past the 2.5 s at which the callback would have come, so -1 shows that
    // the routine ended with its runner.
    Frames(200);
    EXPECT_EQ(calledAt, -1);
}

TEST_F(Stereo, AnArSceneDrawsIntoTheRigOnlyInHeadsetMode) {
    struct Case {
        ViewingMode mode;
        bool rig;
    };
    auto texture = RenderTexture::New(64, 32, 16);
    // Mixed mode differs from the VR scene here: the AR camera keeps drawing to the screen, with
    // no target texture, and the rig stays off.
    for (Case c : {Case{ViewingMode::FullScreen, false}, Case{ViewingMode::Headset, true}, Case{ViewingMode::Mixed, false}}) {
        XRHelper::SetViewingMode(c.mode);
        auto go = GameObject::Create("ar");
        go->SetActive(false);
        auto helper = go->AddComponent<StereoARHelper>();
        helper->arCamera = GameObject::Create("cam")->AddComponent<Camera>();
        helper->arRenderTexture = texture;
        helper->stereoCameraRig = GameObject::Create("rig");
        // Set to the opposite of what is expected, so the check passes only if the helper really
        // switches the rig.
        helper->stereoCameraRig->SetActive(!c.rig);
        go->SetActive(true);
        EXPECT_EQ(helper->stereoCameraRig->activeSelf(), c.rig) << XRHelper::ViewingModeName(c.mode);
        EXPECT_EQ(helper->arCamera->targetTexture.get(), c.rig ? texture.get() : nullptr);
    }
}

}  // namespace
