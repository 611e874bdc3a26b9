// The scripted backend driven through the target handlers' found and lost edges.
#include "platform/core/log.h"
#include "platform/core/script_actions.h"
#include "tracker_fixture.h"

namespace arbook::testing {
namespace {

using Edges = std::vector<std::string>;

// Drives the scripted backend and checks which found and lost edges reach the target handlers, and
// in what order. StartPages sets up the named pages and their handlers, Pages() shows, hides or
// replaces pages in front of the camera, and Frames runs the step that turns tracking states into
// edges. Some tests call Tracker::UpdateState themselves to look at a state before the handlers
// react to it. The later tests make the same page changes through JSON script actions, which are
// checked first and then run.
class ScriptedTracking : public TrackerTest {};

TEST_F(ScriptedTracking, OneFoundEdgePerAppearanceAndOneLostPerLeave) {
    StartPages({"Page1", "Page2"});
    Frames(3);
    EXPECT_EQ(edges, Edges{});

    Pages().ShowPage("Page1", PoseAt({0, 0, 1}));
    // Twenty frames with the page in view and still one entry: edges mark a change, not a
    // presence.
    Frames(20);
    EXPECT_EQ(edges, Edges{"Page1:found"});

    // Moving in view raises nothing new.
    Pages().ShowPage("Page1", PoseAt({0.5f, 0, 1}));
    Frames(5);
    EXPECT_EQ(edges, Edges{"Page1:found"});

    Pages().HidePage("Page1");
    Frames(10);
    EXPECT_EQ(edges, (Edges{"Page1:found", "Page1:lost"}));

    Pages().ShowPage("Page1", PoseAt({0, 0, 1}));
    Frames(2);
    EXPECT_EQ(edges, (Edges{"Page1:found", "Page1:lost", "Page1:found"}));
}

TEST_F(ScriptedTracking, HandlerTakesThePoseOfItsFoundEdgeInWorldSpace) {
    StartPages({"Page1"});
    auto handler = step->handlers["Page1"];
    // A handler under a moved, turned parent still lands on the world pose.
    auto parent = GameObject::Create("Book");
    parent->transform()->SetPosition({5, 0, 0});
    parent->transform()->SetRotation(math::Euler(0, 90, 0));
    // The moved parent tells a world pose from a local one. Written as a local pose, the position
    // would end up near (5.8, -0.2, -0.1) and not at (0.1, -0.2, 0.8).
    handler->transform()->SetParent(parent->transform());

    const Vec3 where(0.1f, -0.2f, 0.8f);
    const Quat turn = math::Euler(10, 30, 5);
    Pages().ShowPage("Page1", PoseAt(where, {10, 30, 5}));
    Frames(1);
    ASSERT_EQ(edges, Edges{"Page1:found"});
    EXPECT_LT(glm::length(handler->transform()->position() - where), 1e-5f);
    EXPECT_LT(math::Angle(handler->transform()->rotation(), turn), 0.01f);
    EXPECT_TRUE(handler->IsTracked());
    EXPECT_EQ(handler->trackedId(), Tracker::Instance().Database().Find("Page1")->id);

    // While the same page stays tracked its pose is not applied again.
    Pages().ShowPage("Page1", PoseAt({3, 3, 3}));
    // Several frames pass with the page reported at (3, 3, 3), so the handler has had its chance
    // to follow and must still be at the first position.
    Frames(3);
    EXPECT_LT(glm::length(handler->transform()->position() - where), 1e-5f);
}

TEST_F(ScriptedTracking, ReplacedPageLosesBeforeTheNewOneIsFound) {
    StartPages({"Page1", "Page2", "Page3"});
    Pages().ShowPage("Page1", PoseAt({0, 0, 1}));
    Pages().ShowPage("Page3", PoseAt({1, 0, 1}));  // also in view, behind Page1
    Frames(3);

    // The new page is reported first, ahead of Page3, so tracking goes from Page1 straight to Page2.
    ASSERT_TRUE(Pages().ReplacePage("Page1", "Page2", PoseAt({0, 0, 2})));
    // Asking the tracker directly shows the order of the targets without running the handlers, so
    // the edges are still unchanged at this point.
    auto state = Tracker::Instance().UpdateState();
    ASSERT_TRUE(state);
    ASSERT_EQ(state->result.targets.size(), 2u);
    EXPECT_EQ(state->result.targets[0].name, "Page2");
    EXPECT_EQ(state->result.targets[1].name, "Page3");

    Frames(5);
    // Page3 is in view all along but gets no edge: one page is followed at a time, and the first
    // one reported wins. Had the new page been added at the end, Page3 would have been found here.
    EXPECT_EQ(edges, (Edges{"Page1:found", "Page1:lost", "Page2:found"}));
    EXPECT_FALSE(Pages().ReplacePage("Page1", "Page2", PoseAt({0, 0, 2})));  // Page1 is no longer in view
}

TEST_F(ScriptedTracking, FrameWithoutStateChangesNothing) {
    StartPages({"Page1"});
    Pages().ShowPage("Page1", PoseAt({0, 0, 1}));
    Frames(2);
    ASSERT_EQ(edges, Edges{"Page1:found"});

    // The page leaves during frames without state: its loss shows only once states come back.
    Pages().SkipStates(3);
    Pages().HidePage("Page1");
    Frames(3);
    // The three frames use up exactly the three skipped states. Meanwhile the current handler is
    // kept, since a missing state says nothing about the page.
    EXPECT_EQ(step->framesWithoutState, 3);
    EXPECT_EQ(edges, Edges{"Page1:found"});
    EXPECT_EQ(step->current, step->handlers["Page1"]);

    Frames(1);
    EXPECT_EQ(edges, (Edges{"Page1:found", "Page1:lost"}));
    // The fourth frame had a state again, so the counter stays where it was.
    EXPECT_EQ(step->framesWithoutState, 3);
}

TEST_F(ScriptedTracking, SeveralPagesAtOnceAreReportedInOrderOfAppearance) {
    StartPages({"Page1", "Page2", "Page3"});
    Pages().ShowPage("Page2", PoseAt({0, 0, 1}));
    Pages().ShowPage("Page1", PoseAt({1, 0, 1}));
    // The pages were shown in the reverse of the order in which they were loaded, so the result
    // can only follow the order of appearance.
    auto state = Tracker::Instance().UpdateState();
    ASSERT_TRUE(state);
    ASSERT_EQ(state->result.targets.size(), 2u);
    EXPECT_EQ(state->result.targets[0].name, "Page2");
    EXPECT_EQ(state->result.targets[1].name, "Page1");
    EXPECT_NE(state->result.targets[0].id, state->result.targets[1].id);

    Frames(2);
    EXPECT_EQ(edges, Edges{"Page2:found"});
    Pages().HidePage("Page2");
    Frames(2);
    // Page1 was in view the whole time and is found only when Page2 leaves and makes it the first
    // target.
    EXPECT_EQ(edges, (Edges{"Page2:found", "Page2:lost", "Page1:found"}));
}

TEST_F(ScriptedTracking, OnlyTargetsOfLoadedTrackerDataAreSeen) {
    StartPages({"Page1"});
    Pages().ShowPage("Page9", PoseAt({0, 0, 1}));
    Frames(10);
    EXPECT_EQ(edges, Edges{});
    // Ten frames give one warning, not ten.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Scripted page \"Page9\" is in no loaded tracker data", true), 1);

    // Loading a file that holds it makes it visible.
    WriteContent("tracker/More.json", DataFor({"Page9"}));
    Tracker::Instance().AddTrackerData("tracker/More.json", true);
    // Page9 is not shown again after loading. The backend still has it in view, and the new data
    // is enough to have it reported.
    ASSERT_TRUE(Tracker::Instance().LoadTrackerData());
    auto state = Tracker::Instance().UpdateState();
    ASSERT_TRUE(state && state->result.PresentTarget());
    EXPECT_EQ(state->result.PresentTarget()->name, "Page9");
}

TEST_F(ScriptedTracking, RecordWithoutNativeHandleIsNotAPresentTarget) {
    StartPages({"Page1"});
    // The last argument is the native handle. With 0 the record is still part of the result, but
    // PresentTarget passes it over and the handlers see nothing.
    Pages().ShowPage("Page1", PoseAt({0, 0, 1}), 0);
    auto state = Tracker::Instance().UpdateState();
    ASSERT_TRUE(state);
    ASSERT_NE(state->result.target(), nullptr);
    EXPECT_EQ(state->result.PresentTarget(), nullptr);
    Frames(3);
    EXPECT_EQ(edges, Edges{});
}

TEST_F(ScriptedTracking, StatesNeedTheCameraAndTargetsNeedTheTracker) {
    StartPages({"Page1"});
    Tracker& tracker = Tracker::Instance();
    Pages().ShowPage("Page1", PoseAt({0, 0, 1}));

    TrackerCamera::Instance().Stop();
    // Without the camera there is no state at all. Stopping just the tracker, as below, still
    // gives a state with a picture but leaves its target list empty.
    EXPECT_EQ(tracker.UpdateState(), nullptr);

    TrackerCamera::Instance().Start();
    tracker.StopTracker();
    auto state = tracker.UpdateState();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->image.empty());
    EXPECT_TRUE(state->result.targets.empty());

    // Stopping keeps the tracker data, so the page is back with the next state and nothing has to
    // be loaded again.
    tracker.StartTracker();
    state = tracker.UpdateState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->result.targets.size(), 1u);

    // A destroyed tracker has no tracker data left: the page is no longer recognised.
    tracker.DestroyTracker();
    // Starting again does not bring the data back; it would have to be added and loaded anew.
    tracker.StartTracker();
    state = tracker.UpdateState();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->result.targets.empty());
    EXPECT_TRUE(Pages().InView("Page1"));  // the page itself is still in front of the camera
}

TEST_F(ScriptedTracking, TrackingOptionReachesTheBackend) {
    // Writes to a vector owned by the test, because the backend itself is handed over to the
    // tracker.
    struct Recorder : TrackerBackend {
        std::vector<TrackingOption>* seen;
        explicit Recorder(std::vector<TrackingOption>* s) : seen(s) {}
        std::string Name() const override { return "recorder"; }
        void OptionChanged(TrackingOption o) override { seen->push_back(o); }
        bool Track(const TrackerFrame&, const TrackerDatabase&, TrackingResult&) override { return true; }
    };
    std::vector<TrackingOption> seen;
    Tracker& tracker = Tracker::Instance();
    // Set before the recorder exists, yet it is the first entry expected: SetBackend passes the
    // current option on to a new backend.
    tracker.SetTrackingOption(TrackingOption::Extended);
    tracker.SetBackend(std::make_unique<Recorder>(&seen));
    tracker.SetTrackingOption(TrackingOption::Multi);
    tracker.SetTrackingOption(TrackingOption::Normal);
    EXPECT_EQ(seen, (std::vector<TrackingOption>{TrackingOption::Extended, TrackingOption::Multi,
                                                 TrackingOption::Normal}));
    EXPECT_EQ(tracker.GetTrackingOption(), TrackingOption::Normal);
    // The recorder has taken the scripted backend's place, so there is no current one to find.
    EXPECT_EQ(ScriptedTrackerBackend::Current(), nullptr);
}

// ---- script actions ----

bool RunAction(const nlohmann::json& action, std::string& error) {
    // Kinds are looked up by the action's "do" name.
    const ScriptActionKind* kind = ScriptActions::Find(action["do"].get<std::string>());
    if (!kind) {
        error = "unknown kind";
        return false;
    }
    // The && keeps an action that fails its check from being run, and whichever step fails leaves
    // its reason in error.
    return kind->check(action, error) && kind->run(action, error);
}

TEST_F(ScriptedTracking, ScriptActionsMovePagesInFrontOfTheCamera) {
    StartPages({"Page1", "Page2"});
    std::string error;
    ASSERT_TRUE(RunAction({{"do", "page"}, {"target", "Page1"}, {"position", {0, 0, 1}}, {"rotation", {0, 90, 0}}}, error))
        << error;
    Frames(2);
    // Rotations in actions are Euler angles in degrees, in the same order as math::Euler takes
    // them.
    EXPECT_LT(math::Angle(step->handlers["Page1"]->transform()->rotation(), math::Euler(0, 90, 0)), 0.01f);

    ASSERT_TRUE(RunAction({{"do", "page_replace"}, {"target", "Page2"}, {"replaces", "Page1"}, {"position", {0, 0, 2}}},
                    error))
        << error;
    Frames(2);
    ASSERT_TRUE(RunAction({{"do", "no_state"}, {"frames", 2}}, error)) << error;
    // The page leaves while states are being held back, so its lost edge is missing after two
    // frames and comes with the third.
    ASSERT_TRUE(RunAction({{"do", "page_lost"}, {"target", "Page2"}}, error)) << error;
    Frames(2);
    EXPECT_EQ(edges, (Edges{"Page1:found", "Page1:lost", "Page2:found"}));
    Frames(1);
    EXPECT_EQ(edges, (Edges{"Page1:found", "Page1:lost", "Page2:found", "Page2:lost"}));

    // Running an action whose page is not in view is an error, and nothing changes.
    EXPECT_FALSE(RunAction({{"do", "page_lost"}, {"target", "Page2"}}, error));
    EXPECT_NE(error.find("not in view"), std::string::npos);
}

TEST_F(ScriptedTracking, BadScriptActionsAreRefusedWhenTheScriptIsRead) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each action breaks one rule, and the reason is a piece of text that the message must
    // contain, mostly the quoted name of the field at fault. Counts of frames have to be whole and
    // above 0, so both 0 and 1.5 are refused.
    const Case cases[] = {
        {R"({"do": "page", "position": [0, 0, 1]})", "\"target\""},
        {R"({"do": "page", "target": "Page1"})", "\"position\""},
        {R"({"do": "page", "target": "Page1", "position": [0, 1]})", "\"position\""},
        {R"({"do": "page", "target": "Page1", "position": [0, 0, 1], "rotation": "up"})", "\"rotation\""},
        {R"({"do": "page", "target": "Page1", "position": [0, 0, 1], "handle": -1})", "\"handle\""},
        {R"({"do": "page_lost"})", "\"target\""},
        {R"({"do": "page_replace", "target": "Page2", "position": [0, 0, 1]})", "\"replaces\""},
        {R"({"do": "page_replace", "target": "Page2", "replaces": "Page2", "position": [0, 0, 1]})", "itself"},
        {R"({"do": "no_state"})", "\"frames\""},
        {R"({"do": "no_state", "frames": 0})", "\"frames\""},
        {R"({"do": "no_state", "frames": 1.5})", "\"frames\""},
    };
    // Only check is called. No pages have been started, so a bad action must be refused from its
    // text alone.
    for (const Case& c : cases) {
        auto action = nlohmann::json::parse(c.json);
        const ScriptActionKind* kind = ScriptActions::Find(action["do"].get<std::string>());
        ASSERT_NE(kind, nullptr) << c.json;
        std::string error;
        EXPECT_FALSE(kind->check(action, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }
}

TEST_F(ScriptedTracking, PageActionsNeedTheScriptedBackend) {
    struct Silent : TrackerBackend {
        std::string Name() const override { return "silent"; }
        bool Track(const TrackerFrame&, const TrackerDatabase&, TrackingResult&) override { return true; }
    };
    // The action below is well formed; it is the active backend that makes it fail, and the
    // message has to name that backend.
    Tracker::Instance().SetBackend(std::make_unique<Silent>());
    std::string error;
    EXPECT_FALSE(RunAction({{"do", "page"}, {"target", "Page1"}, {"position", {0, 0, 1}}}, error));
    EXPECT_NE(error.find("\"silent\""), std::string::npos) << error;
}

}  // namespace
}  // namespace arbook::testing
