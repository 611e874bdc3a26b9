// Timeline assets and the player: events once each, stop rewinds, pause resumes, scene bindings.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/scene_data.h"
#include "platform/timeline/register_types.h"
#include "platform/timeline/timeline_player.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;
using Strings = std::vector<std::string>;

namespace {

// A scene object's script that events call.
class Recorder : public Behaviour {
public:
    // Shared by all recorders and by the listeners of MakePlayer, so one list shows the order
    // across them. It outlives a test, which is why SetUp clears it.
    static inline Strings calls;
    Ref<TimelinePlayer> player;
    void Mark(std::string what) { calls.push_back(what); }
    void StopPlayer() {
        // Recorded before the call, so "stop" comes ahead of whatever Stop itself sets off. When
        // an event is bound to this method, Stop runs while the player is still firing that event.
        calls.push_back("stop");
        player->Stop();
    }
};

class Timeline : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ResetTimelineStatics();
        RegisterTimelineTypes(Registry::Get());
        // Scene text names the component, its field and its methods as strings, so they must be
        // registered before a scene that uses them is loaded.
        Registry::Get()
            .Class<Recorder, Behaviour>("Recorder")
            .Field("player", &Recorder::player)
            .Method("Mark", &Recorder::Mark)
            .Method("StopPlayer", &Recorder::StopPlayer);
        Recorder::calls.clear();
        // Grow is listed ahead of earlier events to test sorting, Drip and Twinkle share a time to
        // test ties, and End sits exactly on the duration, which is still a valid time.
        Write("timelines/cave.json", R"({"format": 1, "duration": 1.0, "events": [
            {"time": 0.55, "name": "Grow"}, {"time": 0.25, "name": "Drip"}, {"time": 0.25, "name": "Twinkle"},
            {"time": 1.0, "name": "End"}]})");
    }
    // A player whose events each record their own name (with the player's time when it fires).
    Ref<TimelinePlayer> MakePlayer() {
        auto p = GameObject::Create("director")->AddComponent<TimelinePlayer>();
        p->SetPlayableAsset(AssetDatabase::Load<TimelineAsset>("timelines/cave"));
        // A fatal ASSERT can't be used here, because it returns without a value and this function
        // returns a Ref.
        EXPECT_TRUE(p->playableAsset());
        TimelinePlayer* raw = p.get();
        for (const char* name : {"Drip", "Twinkle", "Grow", "End"})
            p->On(name).AddListener([raw, name] {
                // Writes the time in rounded hundredths: 0.25 * 100 + 0.5 is 25.5, cut to 25. The
                // entry "Drip@25" thus shows that during an event the player's time is the event's
                // own, not the 0.3 that the frame ends on.
                Recorder::calls.push_back(std::string(name) + "@" + std::to_string(static_cast<int>(raw->time() * 100 + 0.5)));
            });
        p->stopped.AddListener([] { Recorder::calls.push_back("stopped"); });
        return p;
    }
};

}  // namespace

TEST_F(Timeline, AssetsKeepEventsInTimeOrderAndBadFilesAreRefused) {
    auto a = AssetDatabase::Load<TimelineAsset>("timelines/cave");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->duration, 1.0);
    Strings names;
    for (auto& e : a->events) names.push_back(e.name);
    // Sorted by time, with Drip still ahead of Twinkle as in the file: equal times keep their
    // order.
    EXPECT_EQ(names, (Strings{"Drip", "Twinkle", "Grow", "End"}));

    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{\"format\": 1, \"duration\": 2, \"events\": [\n{\"time\": 3, \"name\": \"Late\"}]}",
         "timelines/bad.json:2: expected a time from 0 to the duration"},
        {R"({"format": 1, "events": []})", "timelines/bad.json:1: needs \"duration\""},
        {"{\"format\": 1, \"duration\": 2, \"events\": [\n{\"at\": 1, \"name\": \"X\"}]}",
         "timelines/bad.json:2: unknown key \"at\""},
    };
    for (const auto& c : cases) {
        // The cases reuse one path, so the cache is emptied to have the new text read.
        AssetDatabase::ClearCache();
        Write("timelines/bad.json", c.text);
        std::string error;
        EXPECT_FALSE(AssetDatabase::Load<TimelineAsset>("timelines/bad", &error));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the message may go on after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST_F(Timeline, EventsFireOnceEachWhenCrossedAndTheEndStopsAndRewinds) {
    auto p = MakePlayer();
    p->Play();
    EXPECT_EQ(p->state(), PlayState::Playing);
    // Two steps reach 0.2, short of the first event at 0.25.
    Frames(2, 0.1f);
    EXPECT_TRUE(Recorder::calls.empty());
    Frames(1, 0.1f);  // crosses 0.25: both events of that time, in file order
    EXPECT_EQ(Recorder::calls, (Strings{"Drip@25", "Twinkle@25"}));
    EXPECT_NEAR(p->time(), 0.3, 1e-5);
    // Nine steps in all reach 0.9: past Grow at 0.55, short of the end at 1.0.
    Frames(6, 0.1f);
    EXPECT_EQ(Recorder::calls, (Strings{"Drip@25", "Twinkle@25", "Grow@55"}));
    EXPECT_EQ(p->state(), PlayState::Playing);
    Frames(1, 0.1f);  // reaches the end: its last event, then it stops
    EXPECT_EQ(Recorder::calls, (Strings{"Drip@25", "Twinkle@25", "Grow@55", "End@100", "stopped"}));
    EXPECT_EQ(p->state(), PlayState::Stopped);
    // The rewind comes after the last event, which still saw the time as 1.0.
    EXPECT_EQ(p->time(), 0);
    Frames(5, 0.1f);
    EXPECT_EQ(Recorder::calls.size(), 5u);
}

TEST_F(Timeline, AStopMidWayFiresNoLaterEventsAndRewinds) {
    auto p = MakePlayer();
    p->Play();
    Frames(4, 0.1f);
    p->Stop();
    EXPECT_EQ(p->state(), PlayState::Stopped);
    EXPECT_EQ(p->time(), 0);
    Frames(10, 0.1f);
    EXPECT_EQ(Recorder::calls, (Strings{"Drip@25", "Twinkle@25", "stopped"}));
    // A second Stop must not raise the stopped event again, so the count stays at three.
    p->Stop();  // already stopped: nothing more
    EXPECT_EQ(Recorder::calls.size(), 3u);

    Recorder::calls.clear();
    p->Play();  // from the start again: every event once more
    Frames(10, 0.1f);
    EXPECT_EQ(Recorder::calls, (Strings{"Drip@25", "Twinkle@25", "Grow@55", "End@100", "stopped"}));
}

TEST_F(Timeline, APausedTimelineResumesAtItsTime) {
    auto p = MakePlayer();
    p->Play();
    Frames(4, 0.1f);
    p->Pause();
    EXPECT_EQ(p->state(), PlayState::Paused);
    EXPECT_FALSE(p->isPlaying());
    // These frames must add nothing: the time stays at 0.4, and the two steps after Resume bring
    // it to 0.6, across Grow at 0.55.
    Frames(5, 0.1f);
    EXPECT_NEAR(p->time(), 0.4, 1e-5);
    EXPECT_EQ(Recorder::calls, (Strings{"Drip@25", "Twinkle@25"}));
    p->Resume();
    Frames(2, 0.1f);
    EXPECT_NEAR(p->time(), 0.6, 1e-5);
    EXPECT_EQ(Recorder::calls.back(), "Grow@55");
    p->Pause();
    p->Play();  // Play on a paused timeline resumes too
    Frames(1, 0.1f);
    EXPECT_NEAR(p->time(), 0.7, 1e-5);
    EXPECT_EQ(Recorder::calls.size(), 3u);
}

TEST_F(Timeline, SceneDataBindsEventNamesToMethodsOfSceneObjects) {
    // The two objects refer to each other by id, and "rec" names "dir" before it is declared, so
    // references can't be resolved in a single pass from top to bottom. Twinkle has no binding and
    // leaves no trace in the record.
    Engine::Get().RegisterSceneText("Cave", R"({"format": 1, "scene": "Cave", "objects": [
      {"id": "rec", "name": "Controller", "components": [{"type": "Recorder", "fields": {"player": {"ref": "dir"}}}]},
      {"id": "dir", "name": "Director", "components": [{"type": "TimelinePlayer", "fields": {
         "playableAsset": {"asset": "timelines/cave"},
         "bindings": {"Drip": [{"object": "rec", "component": "Recorder", "method": "Mark", "arg": "drip"}],
                      "Grow": [{"object": "rec", "component": "Recorder", "method": "StopPlayer"}],
                      "End": [{"object": "rec", "component": "Recorder", "method": "Mark", "arg": "end"}]}}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Cave"));
    auto p = GameObject::Find("Director")->GetComponent<TimelinePlayer>();
    ASSERT_TRUE(p);
    p->Play();
    // Twelve steps run past the duration of 1.0, so End would have been recorded had the player
    // kept going.
    Frames(12, 0.1f);
    // The call bound to "Grow" stops the player: "End" never fires.
    EXPECT_EQ(Recorder::calls, (Strings{"drip", "stop"}));
    EXPECT_EQ(p->state(), PlayState::Stopped);

    auto dump = SceneData::DumpComponent(*p);
    EXPECT_EQ(dump["bindings"]["Drip"][0]["method"], "Mark");
    EXPECT_EQ(dump["playableAsset"]["asset"], "timelines/cave");
    // A copy keeps its bindings to the same scene objects.
    auto copy = Engine::Get().Instantiate(*p->gameObject());
    ASSERT_TRUE(copy);
    auto& bound = copy->GetComponent<TimelinePlayer>()->bindings.events["Drip"].bindings;
    ASSERT_EQ(bound.size(), 1u);
    // Only the director was copied, so the copy's binding still points to the original Controller.
    EXPECT_EQ(bound[0].target->name, "Controller");

    Engine::Get().RegisterSceneText("Bad", R"({"format": 1, "scene": "Bad", "objects": [
      {"id": "rec", "name": "Controller", "components": [{"type": "Recorder"}]},
      {"id": "dir", "name": "Director", "components": [{"type": "TimelinePlayer", "fields": {
         "bindings": {"Drip": [{"object": "rec", "component": "Recorder", "method": "Nope"}]}}}]}]})");
    EXPECT_FALSE(Engine::Get().LoadSceneNow("Bad"));
    EXPECT_EQ(Log::Count(LogLevel::Error, "Scene 'Bad' couldn't be loaded: Bad.json:4: object \"Director\", component TimelinePlayer, field \"bindings\" Recorder has no method \"Nope\""), 1)
        << (Log::Entries().empty() ? "" : Log::Entries().back().text);
}

TEST_F(Timeline, ALoopingTimelineFiresEveryLapAndNeverStops) {
    auto p = MakePlayer();
    p->wrapMode = TimelineWrap::Loop;
    p->Play();
    Frames(13, 0.1f);  // 1.3 s: one whole lap and the start of the next
    EXPECT_EQ(Recorder::calls, (Strings{"Drip@25", "Twinkle@25", "Grow@55", "End@100", "Drip@25", "Twinkle@25"}));
    EXPECT_EQ(p->state(), PlayState::Playing);
    // The overrun carries into the next lap: 1.3 - 1.0 leaves 0.3, which is why Drip and Twinkle
    // have fired twice. The record holds no "stopped", as a lap's end is not a stop.
    EXPECT_NEAR(p->time(), 0.3, 1e-5);
}

TEST_F(Timeline, RemovingTheAssetStopsAndAPlayerWithoutOneDoesNotPlay) {
    auto p = MakePlayer();
    p->Play();
    Frames(2, 0.1f);
    // At 0.2 no event has fired yet, so the only entry comes from the stop that losing the asset
    // causes.
    p->SetPlayableAsset(nullptr);
    EXPECT_EQ(p->state(), PlayState::Stopped);
    EXPECT_EQ(Recorder::calls, (Strings{"stopped"}));
    p->Play();
    EXPECT_EQ(p->state(), PlayState::Stopped);
    EXPECT_EQ(p->duration(), 0);
}

TEST_F(Timeline, DisablingPausesAndATimeSetWhileStoppedIsWherePlayStarts) {
    auto p = MakePlayer();
    // Play keeps a time set beforehand instead of going back to 0. One step from 0.5 to 0.6 then
    // crosses only Grow.
    p->SetTime(0.5);
    p->Play();
    Frames(1, 0.1f);
    EXPECT_EQ(Recorder::calls, (Strings{"Grow@55"}));  // the events before 0.5 are behind
    p->gameObject()->SetActive(false);
    EXPECT_EQ(p->state(), PlayState::Paused);
    Frames(3, 0.1f);
    p->gameObject()->SetActive(true);
    p->Play();
    Frames(1, 0.1f);
    // 0.6 plus one step: the three frames spent inactive added nothing, and Play resumed from the
    // pause without a rewind.
    EXPECT_NEAR(p->time(), 0.7, 1e-5);
}
