// Pages found and lost through the tracking manager, and each page's experience control, on the AR test scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ar/experience_control.h"
#include "ar/image_target_manager.h"
#include "ar/counting_page_experience.h"
#include "interaction/gaze_reticle.h"
#include "platform/device/application.h"
#include "platform/timeline/timeline_player.h"
#include "support/app_fixture.h"
#include "vr/stereo_vr_helper.h"

using namespace arbook;
using namespace arbook::testing;
using Strings = std::vector<std::string>;

namespace {

// Loads the ARTest scene and records every handler's found and lost events in one list, as
// "Page1:found" or "Page2:lost". Since all handlers write to the same list, a test can check the
// order across pages as well as the count. Show and Hide take a target name such as "Page1", while
// Ctrl, Exp and Intro take the id of a scene object such as "p1".
class Tracking : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The handlers exist only once the scene is loaded, and subscribing before the first frame
        // lets the list catch the lost edges they raise at start.
        ASSERT_TRUE(Engine::Get().LoadSceneNow("ARTest"));
        // Every handler's edges, in order.
        for (auto& h : Engine::Get().FindObjectsOfType<ImageTargetHandler>()) {
            // Both callbacks keep their own copy of the name, because they outlive this loop.
            std::string name = h->targetName;
            h->found.Subscribe([this, name] { edges.push_back(name + ":found"); });
            h->lost.Subscribe([this, name] { edges.push_back(name + ":lost"); });
        }
    }
    static Ref<ExperienceControl> Ctrl(const std::string& id) { return Comp<ExperienceControl>(id); }
    static Ref<CountingPageExperience> Exp(const std::string& id) { return Comp<CountingPageExperience>(id); }
    static Ref<TimelinePlayer> Intro(const std::string& id) { return Comp<TimelinePlayer>(id); }
    // Found, intro played to its end.
    void PlayIntro(const std::string& page, const std::string& id) {
        Show(page);
        Frames(1);
        ASSERT_TRUE(Intro(id)->isPlaying());
        // The extra 0.1 s carries the clock past the end, so the end of the intro has been handled
        // before the check. A failed ASSERT in here leaves only this helper; the calling test goes
        // on.
        Seconds(static_cast<float>(Intro(id)->duration()) + 0.1f);
        ASSERT_TRUE(Ctrl(id)->IntroPlayed());
    }
    Strings edges;
};

TEST_F(Tracking, EdgesFollowThePagesInView) {
    Frames(1);
    // Right after start every page has had one lost edge and no found edge.
    Strings everyPageLost;
    for (auto& h : Engine::Get().FindObjectsOfType<ImageTargetHandler>()) everyPageLost.push_back(h->targetName + ":lost");
    // The recorded edges are compared unsorted, so the first lost edges must arrive in this sorted
    // order, whatever order the handlers are found in.
    std::sort(everyPageLost.begin(), everyPageLost.end());
    ASSERT_GE(everyPageLost.size(), 4u);
    for (const char* page : {"Page1:lost", "Page2:lost", "Page3:lost", "Page4:lost"})
        EXPECT_NE(std::find(everyPageLost.begin(), everyPageLost.end(), page), everyPageLost.end()) << page;
    EXPECT_EQ(edges, everyPageLost);
    EXPECT_EQ(Log::Count(LogLevel::Info, "Trackable add: ", true), static_cast<int>(everyPageLost.size()));
    const auto& experiences = ImageTargetManager::Instance->experiences;
    EXPECT_EQ(experiences.size(), everyPageLost.size()) << "every page is numbered";
    // Each number must equal its position in the list, so the numbers run from 0 without gaps or
    // repeats. The test that returns from another scene counts on Page1 having number 0.
    for (std::size_t i = 0; i < experiences.size(); ++i)
        EXPECT_EQ(experiences[i]->experienceNumber, static_cast<int>(i));
    edges.clear();

    Show("Page1");
    Frames(10);  // many frames in view: one found edge
    Hide("Page1");
    Frames(10);  // one lost edge
    EXPECT_EQ(edges, (Strings{"Page1:found", "Page1:lost"}));
    EXPECT_EQ(Log::Count(LogLevel::Info, "trackable = Page1"), 1);

    edges.clear();
    Show("Page1");
    Frames(1);
    // One page takes the other's place with no empty frame between them. Both edges must still
    // come, the old page's lost before the new page's found.
    Pages().ReplacePage("Page1", "Page2", math::TRS(Vec3(0, 0, 0.5f), math::Identity(), Vec3(1)));
    Frames(1);
    EXPECT_EQ(edges, (Strings{"Page1:found", "Page1:lost", "Page2:found"}));

    // Frames without a state change nothing.
    edges.clear();
    // As many states are skipped as frames run. A missing state must not be taken for a lost page,
    // so Page2 stays the current target.
    Pages().SkipStates(3);
    Frames(3);
    EXPECT_TRUE(edges.empty());
    EXPECT_EQ(ImageTargetManager::Instance->currentlyTargeted->targetName, "Page2");
    // Pause and resume with the page still in view: no new edge.
    Engine::Get().SetPaused(true);
    Frames(3);
    Engine::Get().SetPaused(false);
    Frames(3);
    EXPECT_TRUE(edges.empty());
    // The found page was placed at its pose.
    EXPECT_NEAR(glm::length(Obj("p2").transform()->position() - Vec3(0, 0, 0.5f)), 0, 1e-5);
}

TEST_F(Tracking, FirstFindPlaysTheIntroAndItsEndTurnsTheExperiencesOn) {
    Frames(1);
    Show("Page1");
    Frames(1);
    EXPECT_TRUE(Intro("p1")->isPlaying());
    EXPECT_FALSE(Exp("p1")->isOn);
    EXPECT_FALSE(Ctrl("p1")->IntroPlayed());
    EXPECT_EQ(ExperienceControl::currentController.get(), Ctrl("p1").get());
    // The two waits bracket the end of the intro: at about 2.9 s the experiences are still off, at
    // about 3.1 s they are on. If the length of the intro changes, both waits have to change with
    // it.
    Seconds(2.9f);
    EXPECT_FALSE(Exp("p1")->isOn);
    Seconds(0.2f);
    EXPECT_TRUE(Exp("p1")->isOn);
    EXPECT_TRUE(Obj("p1content").activeSelf());
    EXPECT_TRUE(Ctrl("p1")->IntroPlayed());
    EXPECT_TRUE(GazeReticle::instance()->isOn);  // the page uses the reticle

    // Lost and found again: no intro, experiences on at once.
    Hide("Page1");
    Frames(1);
    EXPECT_FALSE(Exp("p1")->isOn);
    EXPECT_FALSE(GazeReticle::instance()->isOn);
    // Cleared so that the count below covers the second find alone.
    Log::Clear();
    Show("Page1");
    Frames(1);
    EXPECT_FALSE(Intro("p1")->isPlaying());
    EXPECT_TRUE(Exp("p1")->isOn);
    EXPECT_EQ(Log::Count(LogLevel::Info, "Turning on Page1"), 1);
    EXPECT_TRUE(GazeReticle::instance()->isOn);
}

TEST_F(Tracking, LeavingAPageForAnotherForgetsItsIntro) {
    Frames(1);
    PlayIntro("Page1", "p1");
    Hide("Page1");
    // Both changes reach the same frame. Finding another page is what clears p1's played mark:
    // losing Page1 and finding it again keeps the mark, as the test above shows.
    Show("Page2");
    Frames(1);
    EXPECT_FALSE(Ctrl("p1")->IntroPlayed());
    Hide("Page2");
    Show("Page1");
    Frames(1);
    EXPECT_TRUE(Intro("p1")->isPlaying());
}

TEST_F(Tracking, ALinkedPairSharesItsIntro) {
    Frames(1);
    PlayIntro("Page3", "p3");
    Hide("Page3");
    // The timeline of p4 has not run in this test. IntroPlayed is true because the intro of Page3
    // counts for both pages of the pair, unlike Page1 and Page2, where changing the page brings
    // the intro back.
    Show("Page4");
    Frames(1);
    EXPECT_TRUE(Ctrl("p4")->IntroPlayed());
    EXPECT_FALSE(Intro("p4")->isPlaying());
    EXPECT_TRUE(Exp("p4")->isOn);
    // Back to the first of the pair after playing the second: still seen.
    Hide("Page4");
    Show("Page3");
    Frames(1);
    EXPECT_TRUE(Exp("p3")->isOn);
}

TEST_F(Tracking, NothingStartsWhileAPortalIsTransitioning) {
    Frames(1);
    // With the flag up, three frames with the page in view start no intro, set no current
    // controller and leave the back anchor hidden.
    StereoVRHelper::transitioning = true;
    Show("Page1");
    Frames(3);
    EXPECT_FALSE(Intro("p1")->isPlaying());
    EXPECT_TRUE(ExperienceControl::currentController.IsNull());
    EXPECT_FALSE(Obj("backAnchor").activeSelf());
    // The flag is static, so it does not go away with the scene. The checks above are EXPECTs, so
    // this line is reached even when one of them fails.
    StereoVRHelper::transitioning = false;
}

TEST_F(Tracking, LostDuringTheIntroStopsItAndTheNextFindStartsOver) {
    Frames(1);
    Show("Page1");
    Frames(1);
    // One second is well short of the intro's three or so, so the page is lost in the middle of
    // it.
    Seconds(1);
    Hide("Page1");
    Frames(1);
    EXPECT_EQ(Intro("p1")->state(), PlayState::Stopped);
    EXPECT_EQ(Intro("p1")->time(), 0);
    // One second played plus these three would pass the end of an intro that was still running, so
    // a missed stop would show as experiences turned on.
    Seconds(3);
    EXPECT_FALSE(Exp("p1")->isOn);
    EXPECT_FALSE(Ctrl("p1")->IntroPlayed());
    Show("Page1");
    Frames(2);
    EXPECT_TRUE(Intro("p1")->isPlaying());
    // A time near zero, not near the 1 s reached before, shows that the intro starts over instead
    // of resuming.
    EXPECT_LT(Intro("p1")->time(), 0.1);
}

TEST_F(Tracking, ReturningFromAnotherSceneToTheSamePageSkipsItsIntro) {
    Frames(1);
    Show("Page1");
    Frames(2);
    // The intro has run for two frames and is far from its end. Within one scene the next find
    // would start it over, but after a scene change the same page counts as seen.
    Hide("Page1");
    Frames(1);
    ASSERT_TRUE(Engine::Get().LoadScene("Menu"));
    Frames(2);
    // The controller of the unloaded scene: dead, but its number is still read.
    EXPECT_FALSE(ExperienceControl::currentController);
    EXPECT_EQ(ExperienceControl::currentController->experienceNumber, 0);
    ASSERT_TRUE(Engine::Get().LoadScene("ARTest"));
    Frames(2);
    Show("Page1");
    Frames(1);
    EXPECT_TRUE(Ctrl("p1")->IntroPlayed());
    EXPECT_TRUE(Exp("p1")->isOn);
    EXPECT_FALSE(Intro("p1")->isPlaying());
}

// A scene of our own: two handlers with one name, and a tracked target that no handler names.
TEST(TrackingFaults, DuplicateNamesAndStrangersAreLoggedNotRaised) {
    TempDir dir;
    std::string data = (dir.path() / "pages.json").string();
    std::ofstream(data) << R"({"format": 1, "targets": [{"name": "Page1", "image": "p1.png", "size": [0.2, 0.3]},
                                                       {"name": "Ghost", "image": "g.png", "size": [0.2, 0.3]}]})";
    // There is no fixture here, so the test prepares the engine, the statics, the log and the
    // registered types itself, and resets the engine and statics again at its end.
    Engine::Reset();
    app::ResetAllStatics();
    Log::Clear();
    app::RegisterAllTypes();
    // The id doubles as the object's name, which lets the check on the map tell the two handlers
    // apart.
    auto handler = [&](const std::string& id) {
        return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "components": [{"type": "ImageTargetHandler",
                 "fields": {"targetName": "Page1", "trackerDataFileName": ")" + data + R"(", "storageType": "AbsolutePath"}}]})";
    };
    Engine::Get().RegisterSceneText("Faults", R"({"format": 1, "scene": "Faults", "objects": [
        {"id": "m", "components": [{"type": "ImageTargetManager"}, {"type": "CameraBackgroundBehaviour"}]},
        )" + handler("first") + "," + handler("second") + "]}");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Faults"));
    Engine::Get().Step(0.02f);
    // The second handler with the name causes one error and does not replace the first in the map.
    EXPECT_EQ(Log::Count(LogLevel::Error, "ImageTargetManager: duplicate target name \"Page1\"", true), 1);
    EXPECT_EQ(ImageTargetManager::Instance->imageTrackablesMap["Page1"]->gameObject()->name, "first");
    ScriptedTrackerBackend::Current()->ShowPage("Ghost", Mat4(1));
    // Ghost is in view for two frames but is reported once, and it does not become the current
    // target.
    Engine::Get().Step(0.02f);
    Engine::Get().Step(0.02f);
    EXPECT_EQ(Log::Count(LogLevel::Error, "ImageTargetManager: no target handler for \"Ghost\""), 1);
    EXPECT_FALSE(ImageTargetManager::Instance->currentlyTargeted);
    Engine::Reset();
    app::ResetAllStatics();
}

// Every storage type on every platform goes through the one path check: names that climb out of the
// package, and ordinary names that are not absolute, are refused before anything is opened.
TEST(TrackingFaults, TrackerDataNamesAreCheckedOnEveryPlatform) {
    TempDir dir;
    const std::string absolute = (dir.path() / "pages.json").string();
    std::ofstream(absolute) << R"({"format": 1, "targets": [{"name": "Page1", "image": "p1.png", "size": [0.2, 0.3]}]})";
    struct Case {
        RuntimePlatform platform;
        const char* storage;
        std::string file;
        bool refused;
    };
    // Three of the names run on both platforms and must get the same answer on each. An absolute
    // name is refused as Packaged but accepted as AbsolutePath.
    const Case cases[] = {
        {RuntimePlatform::Desktop, "Packaged", "../../outside/evil.json", true},
        {RuntimePlatform::Android, "Packaged", "../../outside/evil.json", true},
        {RuntimePlatform::Desktop, "Packaged", "/etc/passwd", true},
        {RuntimePlatform::Desktop, "Packaged", "tracker/ARTest.json", false},
        {RuntimePlatform::Android, "Packaged", "tracker/ARTest.json", false},
        {RuntimePlatform::Desktop, "AbsolutePath", "outside/evil.json", true},
        {RuntimePlatform::Android, "AbsolutePath", "../evil.json", true},
        {RuntimePlatform::Desktop, "AbsolutePath", absolute, false},
        {RuntimePlatform::Android, "AbsolutePath", absolute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storage) + " " + c.file);
        // Every case gets a fresh engine and an empty log, so the counts below belong to that case
        // alone.
        Engine::Reset();
        app::ResetAllStatics();
        Log::Clear();
        app::RegisterAllTypes();
        Paths::SetContent(ARBOOK_CONTENT_DIR);
        Paths::SetData(dir.path());
        Application::SetPlatform(c.platform);
        // The file name is pasted into the JSON as it is, so the name in a new case must hold no
        // quotes or backslashes.
        Engine::Get().RegisterSceneText("Names", R"({"format": 1, "scene": "Names", "objects": [
            {"id": "m", "components": [{"type": "ImageTargetManager"}, {"type": "CameraBackgroundBehaviour"}]},
            {"id": "h", "components": [{"type": "ImageTargetHandler", "fields": {"targetName": "Page1",
             "trackerDataFileName": ")" + c.file + R"(", "storageType": ")" + c.storage + R"("}}]}]})");
        ASSERT_TRUE(Engine::Get().LoadSceneNow("Names"));
        for (int i = 0; i < 3; ++i) Engine::Get().Step(0.02f);
        EXPECT_EQ(Log::Count(LogLevel::Error, "ImageTargetManager: tracker data of \"Page1\" refused: ", true),
                  c.refused ? 1 : 0);
        // An accepted name must leave no error of any kind in the log, not merely no refusal.
        if (!c.refused) {
            for (const auto& e : Log::Entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
        }
    }
    // The loop ends with the platform set to Android and the data folder inside this test's
    // temporary folder, so both are put back by hand.
    Application::SetPlatform(RuntimePlatform::Desktop);
    Paths::SetData({});
    Engine::Reset();
    app::ResetAllStatics();
}

}  // namespace
