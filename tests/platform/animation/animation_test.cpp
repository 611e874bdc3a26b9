// Animation clips by name, cross-fades, clip events, and the Animator's triggers.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/animation/register_types.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;
using Strings = std::vector<std::string>;

namespace {

// The animated object's script: what clip events call.
class Receiver : public Behaviour {
public:
    // Static, so a test can read the calls without holding the component. It outlives each test,
    // which is why SetUp clears it.
    static inline Strings calls;
    void Mark(std::string what) { calls.push_back(what); }
    // Called by the launch clip's event at 0.3 s. It disables the Animator from inside the step
    // that is firing the event, so the animator has to cope with being switched off half way
    // through its own update.
    void KeepRising() {
        calls.push_back("KeepRising");
        GetComponent<Animator>()->SetEnabled(false);
    }
};

// Both groups of tests share this set-up: a registered Receiver, four small clips and one
// controller, written as real files so that the tests go through the asset loader.
class AnimationFixture : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ResetAnimationStatics();
        RegisterAnimationTypes(Registry::Get());
        // Clip events name their method as text, so "Mark" and "KeepRising" must be registered
        // under those names to be callable. The class name is needed too: the Safari scene below
        // creates a "Receiver" from its data.
        Registry::Get()
            .Class<Receiver, Behaviour>("Receiver")
            .Method("Mark", &Receiver::Mark)
            .Method("KeepRising", &Receiver::KeepRising);
        Receiver::calls.clear();
        Write("animations/idle.json", R"({"format": 1, "length": 1.0, "loop": true,
            "events": [{"time": 0.5, "method": "Mark", "arg": "idle"}]})");
        // The events are out of order on purpose: 0.6 s comes before 0.2 s, and the load test
        // expects the 0.2 s one first. The 0.6 s event sits exactly on the clip's length, the last
        // time the loader accepts.
        Write("animations/roar.json", R"({"format": 1, "length": 0.6, "events": [
            {"time": 0.6, "method": "Mark", "arg": "roar-end"}, {"time": 0.2, "method": "Mark", "arg": "roar"}]})");
        Write("animations/launch.json", R"({"format": 1, "length": 0.5, "events": [{"time": 0.3, "method": "KeepRising"}]})");
        Write("animations/lift.json", R"({"format": 1, "length": 0.2})");
        // The default state is second in the list, so a controller that simply took the first
        // state would fail. "Flying" has no clip and no transition leads to it; "Any" stands for
        // whatever state is current.
        Write("animators/rocket.json", R"({"format": 1, "defaultState": "Idle",
            "states": [{"name": "Flying"}, {"name": "Idle", "clip": "animations/idle"},
                       {"name": "Lift", "clip": "animations/lift"}, {"name": "Launch", "clip": "animations/launch"}],
            "transitions": [{"from": "Idle", "to": "Lift", "trigger": "Launch"},
                            {"from": "Lift", "to": "Launch", "atEnd": true},
                            {"from": "Any", "to": "Idle", "trigger": "Reset"}]})");
    }
    Ref<Animation> MakeAnimal() {
        auto go = GameObject::Create("lion");
        go->AddComponent<Receiver>();
        auto a = go->AddComponent<Animation>();
        // The clips are added straight to the list, not through the default clip field, so nothing
        // plays until a test asks for it. Playback then goes by clip name, the last part of the
        // path.
        for (const char* c : {"animations/idle", "animations/roar"}) a->clips.push_back(AssetDatabase::Load<AnimationClip>(c));
        EXPECT_TRUE(a->clips[0] && a->clips[1]);
        return a;
    }
};

using AnimationClips = AnimationFixture;
using AnimatorStates = AnimationFixture;

}  // namespace

TEST_F(AnimationClips, ClipsAndControllersLoadAndBadOnesAreRefused) {
    auto roar = AssetDatabase::Load<AnimationClip>("animations/roar");
    ASSERT_TRUE(roar);
    EXPECT_EQ(roar->name, "roar");
    EXPECT_EQ(roar->length, 0.6);
    ASSERT_EQ(roar->events.size(), 2u);
    // The argument is a variant; std::get throws if the loader stored something other than a
    // string.
    EXPECT_EQ(std::get<std::string>(roar->events[0].arg), "roar");
    auto rocket = AssetDatabase::Load<AnimatorController>("animators/rocket");
    ASSERT_TRUE(rocket);
    // The default state is kept as an index into the states. Here that is 1, since "Flying" is
    // listed first.
    EXPECT_EQ(rocket->states[rocket->defaultState].name, "Idle");

    struct Case {
        const char* path;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"animations/bad", "{\"format\": 1, \"length\": 1,\n \"events\": [{\"time\": 2, \"method\": \"M\"}]}",
         "animations/bad.json:2: expected a time from 0 to the clip's length"},
        {"animators/bad", "{\"format\": 1, \"states\": [{\"name\": \"A\"}],\n \"transitions\": [{\"from\": \"A\", \"to\": \"B\", \"trigger\": \"T\"}]}",
         "animators/bad.json:2: no state \"B\""},
        {"animators/bad", "{\"format\": 1, \"states\": [{\"name\": \"A\"}],\n \"transitions\": [{\"from\": \"A\", \"to\": \"A\"}]}",
         "animators/bad.json:2: a transition needs either a \"trigger\" or \"atEnd\": true"},
        {"animators/bad", "{\"format\": 1, \"states\": [\n{\"name\": \"A\", \"clip\": \"animations/none\"}]}",
         "animators/bad.json:2: cannot read"},
    };
    for (const auto& c : cases) {
        // Three cases reuse the path "animators/bad", so the cache is emptied to make the load
        // read the text just written.
        AssetDatabase::ClearCache();
        Write(std::string(c.path) + ".json", c.text);
        std::string error;
        // rfind with position 0 tests for a prefix. The folder decides which asset type is asked
        // for, since a clip and a controller have different loaders.
        bool loaded = std::string(c.path).rfind("animations/", 0) == 0
                          ? static_cast<bool>(AssetDatabase::Load<AnimationClip>(c.path, &error))
                          : static_cast<bool>(AssetDatabase::Load<AnimatorController>(c.path, &error));
        EXPECT_FALSE(loaded);
        // Compares the start of the message, so details after the expected text, such as the
        // reason a file cannot be read, may vary.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST_F(AnimationClips, PlayRunsAClipByNameFiresItsEventsAndStopsAtItsEnd) {
    auto a = MakeAnimal();
    EXPECT_TRUE(a->Play("roar"));
    EXPECT_TRUE(a->IsPlaying("roar"));
    // At 0.1 s the clip is still short of its first event at 0.2 s.
    Frames(1, 0.1f);
    EXPECT_EQ(Receiver::calls, (Strings{}));
    Frames(1, 0.1f);
    EXPECT_EQ(Receiver::calls, (Strings{"roar"}));
    // 0.2 s plus three steps is 0.5 s, one step short of the 0.6 s end.
    Frames(3, 0.1f);
    EXPECT_TRUE(a->IsPlaying("roar"));
    Frames(1, 0.1f);  // its end: the last event, then it stops
    EXPECT_EQ(Receiver::calls, (Strings{"roar", "roar-end"}));
    EXPECT_FALSE(a->IsPlaying("roar"));
    // The form without a name asks whether anything plays on the component; the one with a name
    // asks about a single clip.
    EXPECT_FALSE(a->isPlaying());

    // An unknown name returns false and leaves one warning that names both the clip and the
    // object.
    EXPECT_FALSE(a->Play("dance"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Animation clip \"dance\" is not on \"lion\""), 1);
}

TEST_F(AnimationClips, ALoopingClipFiresItsEventsEveryLap) {
    auto a = MakeAnimal();
    a->Play("idle");
    // 26 steps make 2.6 s of a 1 s loop: the 0.5 s event is passed at 0.5, 1.5 and 2.5 s, and the
    // state's time wraps to 0.6. Stopping one step after 2.5 s keeps the third event clear of
    // rounding.
    Frames(26, 0.1f);
    EXPECT_EQ(Receiver::calls, (Strings{"idle", "idle", "idle"}));
    EXPECT_TRUE(a->IsPlaying("idle"));
    EXPECT_NEAR(a->GetState("idle")->time, 0.6, 1e-5);
}

TEST_F(AnimationClips, ACrossFadeReachesTheNewClipAndStopsTheOld) {
    auto a = MakeAnimal();
    a->Play("idle");
    Frames(3, 0.1f);
    a->CrossFade("roar", 0.5f);
    Frames(2, 0.1f);
    // 0.2 s of a 0.5 s fade is 0.4 of the way, so the new clip weighs 0.4 and the old one the
    // remaining 0.6.
    EXPECT_NEAR(a->GetState("roar")->weight, 0.4f, 1e-5);
    EXPECT_NEAR(a->GetState("idle")->weight, 0.6f, 1e-5);
    EXPECT_TRUE(a->IsPlaying("idle"));
    // Now 0.5 s into the fade: the old clip has reached weight 0 and is stopped, not left running
    // unheard.
    Frames(3, 0.1f);
    EXPECT_FALSE(a->IsPlaying("idle"));
    EXPECT_TRUE(a->IsPlaying("roar"));
    EXPECT_FLOAT_EQ(a->GetState("roar")->weight, 1);
    // idle passed its 0.5 s event while fading out: silent. roar fired its own.
    EXPECT_EQ(Receiver::calls, (Strings{"roar"}));
}

TEST_F(AnimationClips, ACrossFadeBackToAClipStillFadingOutKeepsItsTime) {
    auto a = MakeAnimal();
    a->Play("idle");
    Frames(2, 0.1f);
    a->CrossFade("roar", 0.5f);
    Frames(2, 0.1f);
    a->CrossFade("idle", 0.5f);
    Frames(1, 0.1f);
    // 0.2 s before the fades, 0.2 s while fading out and 0.1 s since: the clip ran on and wasn't
    // rewound by the second CrossFade.
    EXPECT_NEAR(a->GetState("idle")->time, 0.5, 1e-5);
    // The new fade starts from the weight idle still had, 0.6, and covers the missing 0.4 in 0.5
    // s. One 0.1 s step adds 0.08, giving 0.68 with no jump.
    EXPECT_NEAR(a->GetState("idle")->weight, 0.6f + 0.4f / 0.5f * 0.1f, 1e-5);
    // 0.6 s after the second CrossFade, so past its 0.5 s and free of rounding at the very end.
    Frames(5, 0.1f);
    EXPECT_TRUE(a->IsPlaying("idle"));
    EXPECT_FALSE(a->IsPlaying("roar"));
}

TEST_F(AnimationClips, SceneDataGivesClipsAndTheDefaultClipPlaysAutomatically) {
    Engine::Get().RegisterSceneText("Safari", R"({"format": 1, "scene": "Safari", "objects": [
      {"id": "lion", "name": "Lion", "components": [{"type": "Receiver"},
        {"type": "Animation", "fields": {"clip": {"asset": "animations/idle"}, "clips": [{"asset": "animations/roar"}]}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Safari"));
    auto a = GameObject::Find("Lion")->GetComponent<Animation>();
    ASSERT_TRUE(a);
    // Nobody called Play and no frame has run: the default clip starts with the scene load. It
    // isn't in the "clips" list either, yet it can be found by name.
    EXPECT_TRUE(a->IsPlaying("idle"));
    EXPECT_TRUE(a->Play("roar"));
    // Play replaces the running clip at once, where CrossFade would keep it going until the fade
    // is over.
    EXPECT_FALSE(a->IsPlaying("idle"));
}

TEST_F(AnimationClips, AnEventWithoutAReceiverWarns) {
    auto go = GameObject::Create("bare");
    auto a = go->AddComponent<Animation>();
    a->clips.push_back(AssetDatabase::Load<AnimationClip>("animations/roar"));
    a->Play("roar");
    // 0.3 s passes the event at 0.2 s but not the one at 0.6 s, so exactly one warning is due.
    Frames(3, 0.1f);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Animation event \"Mark\" of clip \"roar\" has no receiver on \"bare\""), 1);
}

// Traces the controller from Idle through Lift to Launch. The step that enters a state adds no
// time to it, so a clip of 0.2 s needs two further steps and the event at 0.3 s needs three.
TEST_F(AnimatorStates, TriggersAndClipEndsMoveItAndAnEventCanDisableIt) {
    auto go = GameObject::Create("rocket");
    go->AddComponent<Receiver>();
    auto anim = go->AddComponent<Animator>();
    anim->controller = AssetDatabase::Load<AnimatorController>("animators/rocket");
    Frames(1, 0.1f);
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->SetTrigger("Launch");
    // Setting a trigger just marks it. The transition is taken in the next step, which also uses
    // the trigger up, so it can't fire twice.
    EXPECT_TRUE(anim->IsTriggerSet("Launch"));
    Frames(1, 0.1f);  // taken at the next step
    EXPECT_EQ(anim->currentState(), "Lift");
    EXPECT_FALSE(anim->IsTriggerSet("Launch"));
    Frames(2, 0.1f);  // Lift's 0.2 s clip ends: on to Launch
    EXPECT_EQ(anim->currentState(), "Launch");
    // 0.2 s into Launch, short of its event at 0.3 s.
    Frames(2, 0.1f);
    EXPECT_TRUE(Receiver::calls.empty());
    Frames(1, 0.1f);  // 0.3 s into Launch: the event disables the animator
    EXPECT_EQ(Receiver::calls, (Strings{"KeepRising"}));
    EXPECT_FALSE(anim->enabled());
    // Another 0.5 s would finish the 0.5 s Launch clip, but a disabled animator doesn't advance,
    // so no call is added.
    Frames(5, 0.1f);
    EXPECT_EQ(Receiver::calls.size(), 1u);

    anim->SetEnabled(true);  // enabled again: from the default state
    // The restart happens inside SetEnabled; no frame is needed to see it.
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(anim->stateTime(), 0);
}

TEST_F(AnimatorStates, AnyStateTriggersApplyAndUnknownTriggersWarn) {
    auto go = GameObject::Create("rocket");
    auto anim = go->AddComponent<Animator>();
    anim->controller = AssetDatabase::Load<AnimatorController>("animators/rocket");
    // Play is the way into "Flying", as no transition leads there. Its way out is the "Any"
    // transition.
    ASSERT_TRUE(anim->Play("Flying"));
    anim->SetTrigger("Reset");
    Frames(1, 0.1f);
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->SetTrigger("Explode");
    // A trigger the controller doesn't use is reported and not stored, so it can't stay set for
    // ever.
    EXPECT_FALSE(anim->IsTriggerSet("Explode"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Animator on \"rocket\" has no trigger \"Explode\""), 1);
    anim->SetTrigger("Reset");  // nothing leaves Idle... except Any: Idle again, time 0
    Frames(3, 0.1f);
    EXPECT_EQ(anim->currentState(), "Idle");
    // The first of the three steps takes the trigger and sets the time back to 0; the other two
    // add 0.2 s. Had the re-entry been ignored, Idle would stand at 0.3 s.
    EXPECT_NEAR(anim->stateTime(), 0.2, 1e-5);
}
