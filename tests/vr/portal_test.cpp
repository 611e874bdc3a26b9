// The AR-to-VR portals: what a click turns off and stages, when the VR scene is loaded, and the hand-overs.
#include <gtest/gtest.h>

#include "accounts/parent_data.h"
#include "accounts/record_progress.h"
#include "ar/ar_back_button_anchor.h"
#include "ar/particle_manager.h"
#include "ar/counting_page_experience.h"
#include "interaction/gaze_reticle.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/particles/particle_system.h"
#include "platform/video/video_clip.h"
#include "vr/stereo_vr_helper.h"
#include "ar/vr_experience.h"
#include "ar/vr_experience_lab.h"
#include "vr/xr_helper.h"
#include "vr_fixture.h"
#include "worlds/lab_vr_experience.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Follows a click on a portal from the things it switches off at once to the moment the VR scene
// is loaded. The fixture builds by hand what a portal works with: the fade, the particle manager,
// the back button anchor and the reticle. MakePage then adds a page of portals, and UntilLoaded
// runs frames until the scene changes, so a test can check the duration. Tests that play a second
// round call TearDown and SetUp themselves, because the first round has left a transition running
// or another scene loaded. The last tests use the AR test scene instead and show and hide its
// tracked pages.
class Portal : public VrTest {
protected:
    void SetUp() override {
        VrTest::SetUp();
        AudioToolkit::OpenFromContent();
        fade = MakeFade();
        auto pmObject = GameObject::Create("ParticleManager");
        pm = pmObject->AddComponent<ParticleManager>();
        auto transition = GameObject::Create("Transition", pmObject->transform());
        // The effect starts switched off, so finding it active later shows that a click started
        // it.
        transition->SetActive(false);
        pm->transition = transition->AddComponent<ParticleSystem>();
        auto anchorObject = GameObject::Create("BackButtonAnchor");
        anchor = anchorObject->AddComponent<ARBackButtonAnchor>();
        backImage = GameObject::Create("BackButton", anchorObject->transform())->AddComponent<Image>();
        auto reticleObject = GameObject::Create("Reticle");
        reticle = reticleObject->AddComponent<GazeReticle>();
        reticle->reticle = GameObject::Create("Visual", reticleObject->transform());
        // The reticle starts switched on, so the tests can see it being turned off.
        reticle->ToggleOnOff(true);
    }
    // A page with a VR portal experience (or the lab one), a test experience beside it and the given portals.
    template <class Experience = VRExperience, class Item = InteractiveVR>
    Ref<Experience> MakePage(const std::vector<std::string>& portalScenes, bool recorders = true) {
        page = GameObject::Create("Page");
        // The page stays inactive until portals, recorders and the experience's fields are all in
        // place. Activating it then wakes everything together, and the experience can collect the
        // finished portals.
        page->SetActive(false);
        for (std::size_t i = 0; i < portalScenes.size(); ++i) {
            auto portal = GameObject::Create("Portal" + std::to_string(i), page->transform());
            // Portals start hidden, so the experience has to find inactive children too.
            portal->SetActive(false);
            portal->AddComponent<Item>()->vrScene = portalScenes[i];
            if (recorders) {
                auto r = portal->AddComponent<RecordProgress>();
                r->appName = "ScienceBook";
                r->expName = "Earth";
                // Steps count from 1 and are stored as text: Portal1 carries step "2".
                r->stepNum = std::to_string(i + 1);
            }
        }
        other = page->AddComponent<CountingPageExperience>();
        auto e = page->AddComponent<Experience>();
        e->VRWarning = GameObject::Create("VRWarning");
        e->VRWarning->SetActive(false);
        e->countDownGUI1 = MakeText("Count1");
        e->countDownGUI2 = MakeText("Count2");
        page->SetActive(true);
        // The neighbour is turned on so that a later click has something to turn off.
        other->TurnOnExperience();
        return e;
    }
    // An index past the end throws here instead of reading beyond the list.
    static Ref<InteractiveVR> PortalAt(const Ref<VRExperience>& e, std::size_t i) { return e->interactiveVR.at(i); }
    // Frames until the active scene changes (at most `limit` seconds); the time it took, or -1.
    static float UntilLoaded(float limit) {
        // The change is noticed by name, so a load of a scene with the same name would go unseen
        // and end in -1. Time is the engine's own, which keeps the measured durations independent
        // of the speed of the machine.
        const std::string before = Engine::Get().ActiveSceneName();
        const float start = Time::time;
        while (Time::time - start < limit) {
            Frames(1);
            if (Engine::Get().ActiveSceneName() != before) return Time::time - start;
        }
        return -1;
    }

    Ref<ScreenFade> fade;
    Ref<ParticleManager> pm;
    Ref<ARBackButtonAnchor> anchor;
    Ref<Image> backImage;
    Ref<GazeReticle> reticle;
    Ref<GameObject> page;
    Ref<CountingPageExperience> other;
};

TEST_F(Portal, AClickTurnsThePageOffAndLoadsTheSceneOnlyWhenTheScreenIsBlack) {
    auto e = MakePage({"VRTest"});
    auto portal = PortalAt(e, 0);
    Ref<GameObject> warning = e->VRWarning;  // the scene load clears the experience's references
    EXPECT_EQ(portal->pageExperience.get(), e.get());
    // Turning the experience on is what makes its hidden portals visible.
    e->TurnOnExperience();
    EXPECT_TRUE(portal->gameObject()->activeSelf());
    portal->Clicked();
    // No frame has run since the click, so all of these effects must happen inside the call
    // itself.
    EXPECT_FALSE(other->isOn);  // every experience of the page is off
    EXPECT_FALSE(portal->gameObject()->activeSelf());
    EXPECT_FALSE(backImage->enabled());
    EXPECT_FALSE(anchor->gameObject()->activeSelf());
    EXPECT_FALSE(reticle->isOn);
    EXPECT_EQ(e->vrScene, "VRTest");
    EXPECT_TRUE(StereoVRHelper::transitioning);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Vortex"));
    EXPECT_TRUE(pm->transition->gameObject()->activeSelf());

    // The vortex (1.4 s + 3 s), then the 0.5 s fade; the load waits for black.
    const float took = UntilLoaded(10);
    EXPECT_NEAR(took, 4.9f, 0.1f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "VRTest");
    // The new scene starts under a fully black overlay, so the fade has to outlive the scene
    // change.
    EXPECT_EQ(fade->fadeImage->GetColor().a, 1);
    EXPECT_FALSE(StereoVRHelper::transitioning);
    EXPECT_FALSE(warning->activeSelf());  // no warning outside mixed mode
    EXPECT_TRUE(Log::Contains("Into VR: \"VRTest\""));
}

TEST_F(Portal, HeadsetModeLoadsAtBlackAndMixedModeCountsDownFirst) {
    XRHelper::SetViewingMode(ViewingMode::Headset);
    auto headset = MakePage({"VRTest"});
    // Kept separately because the load clears the experience's references, and the text is read
    // afterwards.
    Ref<Text> headsetCount = headset->countDownGUI1;
    PortalAt(headset, 0)->Clicked();
    EXPECT_NEAR(UntilLoaded(10), 4.9f, 0.1f);
    // An empty text shows that headset mode never counted down.
    EXPECT_EQ(headsetCount->text, "");

    // The test body now stands in the VR scene, so the fixture is taken down and built again. The
    // framework's own calls before and after the test keep the pairs balanced.
    TearDown();
    SetUp();
    XRHelper::SetViewingMode(ViewingMode::Mixed);
    auto e = MakePage({"VRTest"});
    Ref<GameObject> warning = e->VRWarning;
    Ref<Text> count1 = e->countDownGUI1, count2 = e->countDownGUI2;
    PortalAt(e, 0)->Clicked();
    const float start = Time::time;
    while (Time::time - start < 4.85f) Frames(1);
    // At 4.85 s the screen is not quite black yet, and the warning must not show before it is.
    EXPECT_FALSE(warning->activeSelf());
    std::vector<std::string> shown;
    float loadedAfter = -1;
    // 600 frames of 0.02 s add 12 s to the 4.85 already spent, enough to pass the expected 12.9. A
    // number is recorded only when it differs from the last one, so the many frames that show the
    // same digit count once.
    for (int i = 0; i < 600 && loadedAfter < 0; ++i) {
        Frames(1);
        if (Engine::Get().ActiveSceneName() == "VRTest") loadedAfter = Time::time - start;
        else if (!count1->text.empty() && (shown.empty() || shown.back() != count1->text))
            shown.push_back(count1->text);
        // True while "7" is the only number seen: the warning must be up by then and the
        // transition still marked as running.
        if (shown.size() == 1 && loadedAfter < 0) {
            EXPECT_TRUE(warning->activeSelf());
            EXPECT_TRUE(StereoVRHelper::transitioning);
        }
    }
    // The countdown ends at "1"; a "0" is never shown.
    EXPECT_EQ(shown, (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1"}));
    // The second text mirrors the first and keeps its last number.
    EXPECT_EQ(count2->text, "1");
    // Vortex and fade 4.9 s, fade-in 0.5 s, countdown 7 s, fade-out 0.5 s.
    EXPECT_NEAR(loadedAfter, 12.9f, 0.15f);
    EXPECT_FALSE(StereoVRHelper::transitioning);
}

TEST_F(Portal, EachPortalLeadsToItsOwnScene) {
    for (std::size_t which : {0u, 1u}) {
        // The second round needs a fresh fixture because the first ended in another scene.
        if (which) {
            TearDown();
            SetUp();
        }
        auto e = MakePage({"VRTest", "Menu"});
        ASSERT_EQ(e->interactiveVR.size(), 2u);
        // A different scene is filled in beforehand, so the check below proves that the click
        // replaced it with the portal's own.
        e->vrScene = "ARTest";
        PortalAt(e, which)->Clicked();
        EXPECT_EQ(e->vrScene, which ? "Menu" : "VRTest");
        UntilLoaded(10);
        EXPECT_EQ(Engine::Get().ActiveSceneName(), which ? "Menu" : "VRTest");
    }
}

TEST_F(Portal, AnExperienceWithoutPortalsGoesStraightIntoVr) {
    auto e = MakePage({});
    // No portal will supply the scene name, so it has to be set on the experience before it is
    // turned on.
    e->vrScene = "VRTest";
    EXPECT_FALSE(StereoVRHelper::transitioning);
    // Here turning the experience on does the work of a click, and the same vortex and fade
    // follow.
    e->TurnOnExperience();
    EXPECT_TRUE(StereoVRHelper::transitioning);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Vortex"));
    EXPECT_NEAR(UntilLoaded(10), 4.9f, 0.1f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "VRTest");
}

TEST_F(Portal, AClickStagesThePortalsStepAndOnlyARecorderHasOne) {
    ParentData::parent = cloud::User{"parent-1", "parent@example.com"};
    auto assistObject = GameObject::Create("Assist");
    // Kept inactive until both components are on the object, so the assist wakes with the recorder
    // already beside it.
    assistObject->SetActive(false);
    assistObject->AddComponent<RecordProgress>();
    assistObject->AddComponent<RecordProgressAssist>();
    assistObject->SetActive(true);
    auto e = MakePage({"VRTest", "VRTest"});
    // The second portal is clicked on purpose: step "2" shows that the data came from the clicked
    // portal and not from the first on the page.
    PortalAt(e, 1)->Clicked();
    auto staged = RecordProgressAssist::instance->floatingRecorder;
    EXPECT_EQ(staged->expName, "Earth");
    EXPECT_EQ(staged->stepNum, "2");
    EXPECT_EQ(staged->appName, "ScienceBook");

    // A fresh fixture keeps the step staged above from being mistaken for one staged by the portal
    // below.
    TearDown();
    SetUp();
    ParentData::parent = cloud::User{"parent-1", "parent@example.com"};
    assistObject = GameObject::Create("Assist");
    assistObject->SetActive(false);
    assistObject->AddComponent<RecordProgress>();
    assistObject->AddComponent<RecordProgressAssist>();
    assistObject->SetActive(true);
    auto bare = MakePage({"VRTest"}, /*recorders=*/false);
    PortalAt(bare, 0)->Clicked();
    // An empty name means that nothing was staged. The missing recorder costs one warning and does
    // not hold up the load.
    EXPECT_EQ(RecordProgressAssist::instance->floatingRecorder->expName, "");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "VR portal \"Portal0\" has no RecordProgress: no step is staged"), 1);
    EXPECT_TRUE(StereoVRHelper::transitioning);  // the way into VR goes on
    EXPECT_NEAR(UntilLoaded(10), 4.9f, 0.1f);
}

TEST_F(Portal, ClipsAndLabDataAreHandedOver) {
    auto clip = AssetDatabase::Load<VideoClip>("video/Sample");
    ASSERT_TRUE(clip);
    auto e = MakePage({"VRTest", "VRTest"});
    PortalAt(e, 0)->videoClip = clip;
    PortalAt(e, 0)->Clicked();
    EXPECT_EQ(InteractiveVR::labVideo.get(), clip.get());
    // This click comes while the first transition is still under way, and the hand-over is done
    // all the same.
    PortalAt(e, 1)->Clicked();  // without a clip: the previous one stays
    EXPECT_EQ(InteractiveVR::labVideo.get(), clip.get());

    auto data = AssetDatabase::Load<LabVRData>("labdata/TestLab");
    ASSERT_TRUE(data);
    // The lab data yields the very object loaded by path above, so both share one clip.
    EXPECT_EQ(data->VideoClip().get(), clip.get());
    auto lab = MakePage<VRExperienceLab, InteractiveVRLab>({"VRTest", "Menu"});
    ASSERT_EQ(lab->interactiveVRLab.size(), 2u);
    lab->interactiveVRLab[0]->labVRData = data;
    lab->interactiveVRLab[0]->Clicked();
    EXPECT_EQ(LabVRExperience::labVRData.get(), data.get());
    lab->interactiveVRLab[1]->Clicked();  // always handed over, even when empty
    EXPECT_TRUE(LabVRExperience::labVRData.IsNull());
    // The scene name follows the latest click as well, even with a transition already running.
    EXPECT_EQ(lab->vrScene, "Menu");
}

TEST_F(Portal, TheLabPortalWakesTheParticleManager) {
    auto lab = MakePage<VRExperienceLab, InteractiveVRLab>({"VRTest"});
    // The page is built first and the manager switched off afterwards, so only the click can wake
    // it again.
    pm->DisconnectFromExperience();  // the page was lost once: the manager's object is off
    ASSERT_FALSE(pm->gameObject()->activeSelf());
    lab->interactiveVRLab[0]->Clicked();
    EXPECT_TRUE(pm->gameObject()->activeSelf());
    // A load after 4.9 s shows that the full vortex ran; the fade alone would have taken about 0.5
    // s.
    EXPECT_NEAR(UntilLoaded(10), 4.9f, 0.1f);
}

TEST_F(Portal, ALostPageHidesThePortalsAndStopsTheVortex) {
    auto e = MakePage({"VRTest", "VRTest"});
    e->TurnOnExperience();
    e->TargetLost();
    for (auto& p : e->interactiveVR) EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_FALSE(pm->gameObject()->activeSelf());
    // Turned on again first, so that the second way of hiding the portals also starts from visible
    // ones.
    e->TurnOnExperience();
    e->TurnOffExperience();
    for (auto& p : e->interactiveVR) EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_FALSE(reticle->isOn);
}

TEST_F(Portal, WithoutAVortexThePortalStillFadesIntoVr) {
    pm->transition = nullptr;
    auto e = MakePage({"VRTest"});
    PortalAt(e, 0)->Clicked();
    // Without the effect the 4.4 s of vortex fall away completely instead of being waited out.
    EXPECT_NEAR(UntilLoaded(5), 0.5f, 0.05f);  // the fade alone
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "VRTest");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "VR portal on \"Page\": no particle manager with a transition effect"), 1);
}

TEST_F(Portal, APortalToAnUnknownSceneLiftsTheBlackAgain) {
    auto e = MakePage({"NoSuchScene"});
    PortalAt(e, 0)->Clicked();
    // The load is tried at about 4.9 s, so after 5 s its failure is logged and the transition is
    // no longer marked as running.
    Frames(250);  // 5 s: the vortex and the fade are over
    EXPECT_EQ(Log::Count(LogLevel::Error, "VR portal on \"Page\": the VR scene \"NoSuchScene\" cannot be loaded"), 1);
    EXPECT_FALSE(StereoVRHelper::transitioning);
    // 30 frames are 0.6 s, a little more than the 0.5 s a fade takes, so the overlay must be gone
    // by then.
    Frames(30);
    EXPECT_FALSE(OverlayActive(fade));
}

}  // namespace

namespace {

// The portal pages of the AR test scene, with the page tracking that drives them.
class PortalPage : public VrTest {
protected:
    // A failed assertion here keeps the test body from running, so the tests below can rely on the
    // scene being loaded.
    void SetUp() override {
        VrTest::SetUp();
        ASSERT_TRUE(Engine::Get().LoadSceneNow("ARTest"));
    }
};

TEST_F(PortalPage, APageFoundAgainDuringTheTransitionIsNotStartedAgain) {
    Show("PortalPage");
    Seconds(2.2f);  // the 2 s intro
    auto portal = Comp<InteractiveVR>("vrPortal");
    ASSERT_TRUE(portal->gameObject()->activeSelf());
    portal->Clicked();
    // The page is lost 1 s after the click and found again 0.5 s later. At the checks 2 s have
    // passed, well inside the 4.9 s transition.
    Seconds(1);
    Hide("PortalPage");
    Seconds(0.5f);
    Show("PortalPage");
    Seconds(0.5f);
    EXPECT_TRUE(StereoVRHelper::transitioning);
    EXPECT_FALSE(portal->gameObject()->activeSelf());  // the page's experiences stay off
    EXPECT_EQ(Log::Count(LogLevel::Info, "Turning on PortalPage"), 0);
    // This brings the total to 5 s after the click, just past the load: losing the page neither
    // stopped nor restarted the transition.
    Seconds(3);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "VRTest");
    EXPECT_FALSE(StereoVRHelper::transitioning);
}

TEST_F(PortalPage, TheLabPortalHandsItsExperimentOver) {
    Show("LabPortalPage");
    Seconds(2.2f);
    auto portal = Comp<InteractiveVRLab>("vrLabPortal");
    ASSERT_TRUE(portal->gameObject()->activeSelf());
    portal->Clicked();
    // Checked straight after the click, because the data must be in place before the lab scene
    // loads. The assertion also guards the access on the next line.
    ASSERT_TRUE(LabVRExperience::labVRData);
    EXPECT_EQ(LabVRExperience::labVRData->VideoClip()->path, "video/Sample");
    // 5 s cover the 4.9 s of vortex and fade.
    Seconds(5);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "LabVR");
}

}  // namespace
