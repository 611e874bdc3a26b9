// Tweens under a fixed dt: when they start, advance and complete; cancel, pause, loops, targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/tweens/color_target.h"
#include "platform/tweens/register_types.h"
#include "platform/tweens/tween.h"
#include "platform/tweens/tween_path.h"
#include "support/engine_fixture.h"

using namespace arbook;

namespace {

// Drives tweens through the engine with a constant step and checks values, callbacks and frame
// numbers. At 0.02 s a step, one second is 50 frames, and most expected numbers here follow from
// that. A tween made between frames first advances in the next one, and a tween made inside a
// frame waits for the following frame. Hook changes things in the middle of a frame, Swatch
// supplies a colour to animate, and the fixture supplies an object named "model". Tests that loop
// over cases reset the engine, so frame counts start again for each case.
constexpr float kDt = 0.02f;

// Something with a colour, as UI images and texts will be.
class Swatch : public Behaviour, public IColorTarget {
public:
    // Public, so a test can change the colour behind a running tween's back.
    Color color = Color::White();
    Color GetColor() const override { return color; }
    void SetColor(const Color& c) override { color = c; }
};

// Runs a hook in Update, to act in the middle of a frame.
class Hook : public Behaviour {
public:
    std::function<void()> onUpdate;
    void Update() override {
        // Calling an empty std::function throws, and a hook has none until the test assigns it.
        if (onUpdate) onUpdate();
    }
};

// Registers the tween types and makes one object for each test to move.
class TweenTest : public arbook::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterTweenTypes(Registry::Get());
        go = GameObject::Create("model");
    }
    void TearDown() override {
        // Tween state is static and would outlive the test, so it is reset here once the engine
        // has been torn down.
        EngineTest::TearDown();
        ResetTweenStatics();
    }
    // Frames until the tween is over (at most `limit`); the frame count at its end.
    static int RunUntilDone(int id, int limit = 10000) {
        // The limit keeps a tween that never ends from hanging the test. What comes back is the
        // engine's absolute frame count, not the number of steps taken here, so frames run earlier
        // are included.
        for (int i = 0; i < limit && Tween::IsTweening(id); ++i) Engine::Get().Step(kDt);
        return Time::frameCount;
    }
    Ref<GameObject> go;
};

// Compares axis by axis, so a failure names the component that is off.
void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- timing ----------------------------------------------------------------------------------------

TEST_F(TweenTest, ATweenAdvancesFromTheNextFrameAndCompletesWhenItsTimeHasPassed) {
    struct Case {
        const char* name;
        float delay, duration;
        int madeInFrame;  // 0: between frames, before frame 1
        int startFrame, completeFrame;
    };
    // Frames are seconds divided by 0.02. A delay of 0.5 s ends in frame 25, where the tween
    // starts with no time left to move, so one more second ends in frame 75. Without a duration,
    // start and completion fall in the same frame: 1, or 5 after a delay of 0.1 s.
    const Case cases[] = {
        {"1 second", 0, 1, 0, 1, 50},
        {"1 second made in frame 3", 0, 1, 3, 4, 53},
        {"0.5 s delay, 1 s", 0.5f, 1, 0, 25, 75},
        {"4.4 s", 0, 4.4f, 0, 1, 220},
        {"no time", 0, 0, 0, 1, 1},
        {"no time after 0.1 s", 0.1f, 0, 0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the frame count, which makes the frame numbers in the table absolute. The
        // object has to be made again for the new engine.
        Engine::Reset();
        go = GameObject::Create("model");
        std::vector<std::string> events;
        // Held back in a lambda so that the same tween can be made either before frame 1 or from
        // inside an Update.
        auto make = [&] {
            Tween::Scale(go, Vec3(2), c.duration)
                .SetDelay(c.delay)
                .SetOnStart([&] { events.push_back("start@" + std::to_string(Time::frameCount)); })
                .SetOnComplete([&] { events.push_back("complete@" + std::to_string(Time::frameCount)); });
        };
        if (c.madeInFrame == 0) {
            make();
        } else {
            auto hook = GameObject::Create("hook")->AddComponent<Hook>();
            hook->onUpdate = [&] {
                // The tween is made while frame 3 is running, and the table expects its start in
                // frame 4: the frame that creates a tween does not advance it.
                if (Time::frameCount == c.madeInFrame) make();
            };
        }
        // Stops one frame early to catch a completion that comes too soon; the single frame after
        // the checks catches one that comes too late.
        Frames(c.completeFrame - 1, kDt);
        // Where start and completion share a frame, nothing may have happened yet.
        if (c.startFrame < c.completeFrame)
            EXPECT_EQ(events, std::vector<std::string>{"start@" + std::to_string(c.startFrame)});
        else
            EXPECT_TRUE(events.empty());
        EXPECT_LT(go->transform()->localScale().x, 2.0f);
        Frames(1, kDt);
        EXPECT_EQ(events, (std::vector<std::string>{"start@" + std::to_string(c.startFrame),
                                                    "complete@" + std::to_string(c.completeFrame)}));
        // Compared exactly: the end must be the requested value itself, not an interpolation that
        // lands near it.
        EXPECT_EQ(go->transform()->localScale(), Vec3(2));
        EXPECT_EQ(Tween::Count(), 0);
    }
}

TEST_F(TweenTest, TheStartValueIsReadWhenTheTweenStarts) {
    // Changes before the start (after the delay) are where it starts from; changes after it are overwritten.
    auto hook = GameObject::Create("hook")->AddComponent<Hook>();
    // Frame 10 lies inside the delay, so the tween should pick up this height when it starts.
    hook->onUpdate = [&] {
        if (Time::frameCount == 10) go->transform()->SetLocalPosition(Vec3(0, 10, 0));
    };
    Tween::MoveLocalY(go, 20, 1).SetDelay(0.5f);
    Frames(25, kDt);  // the delay ends in frame 25: it starts there, with nothing of that frame left
    EXPECT_NEAR(go->transform()->localPosition().y, 10, 1e-4);
    // From 10 to 20, half way is 15. Had the start value been read when the tween was made, the
    // way would run from 0 and be at 10 now.
    Frames(25, kDt);  // half way
    EXPECT_NEAR(go->transform()->localPosition().y, 15, 1e-3);
    Frames(25, kDt);
    EXPECT_EQ(go->transform()->localPosition().y, 20);
}

TEST_F(TweenTest, SetFromOverridesTheStartValue) {
    // A start value that must not be used: from 5, half way to 0.2 would be 2.6 instead of 0.1.
    go->transform()->SetLocalScale(Vec3(5));
    Tween::Scale(go, Vec3(0.2f), 1.4f).SetFrom(Vec3(0));
    Frames(35, kDt);  // half way, linear
    ExpectVec(go->transform()->localScale(), Vec3(0.1f), 1e-4f);
}

TEST_F(TweenTest, EasingShapesTheWay) {
    // Half way, easeOutBack stands at 1.0876975 of the distance, hence 10.876975. The last frame
    // must still land on exactly 10.
    Tween::MoveLocalX(go, 10, 1).SetEase(Ease::OutBack);
    Frames(25, kDt);
    EXPECT_NEAR(go->transform()->localPosition().x, 10.876975f, 1e-3);  // past the end, as easeOutBack does
    Frames(25, kDt);
    EXPECT_EQ(go->transform()->localPosition().x, 10);
}

TEST_F(TweenTest, AChainOfCompletionsStartsEachTweenTheFrameAfterThePreviousEnds) {
    // The portal effect: 1.4 s to 0.2, then 3 s to 20, then the fade's callback.
    int doneAt = 0;
    // The second tween is made inside the first one's completion and takes its start from the
    // scale at that moment, which is already 0.2.
    Tween::Scale(go, Vec3(0.2f), 1.4f).SetFrom(Vec3(0)).SetOnComplete([&] {
        Tween::Scale(go, Vec3(20), 3).SetOnComplete([&] { doneAt = Time::frameCount; });
    });
    Frames(70, kDt);
    ExpectVec(go->transform()->localScale(), Vec3(0.2f));
    Frames(1, kDt);  // the second tween advanced once, from 0.2
    // One step of 0.02 s out of 3 s covers 19.8 * 0.02 / 3 = 0.132, so the scale is 0.332.
    EXPECT_NEAR(go->transform()->localScale().x, 0.2f + 19.8f * kDt / 3, 1e-4);
    // The second tween needs 150 frames, 71 to 220. Running past that shows the completion is tied
    // to its frame and not to the end of the run.
    Frames(200, kDt);
    EXPECT_EQ(doneAt, 220);
    EXPECT_EQ(go->transform()->localScale(), Vec3(20));
}

TEST_F(TweenTest, UpdateCallbacksSeeEveryWrittenValueThenTheCompletion) {
    std::vector<std::string> seen;
    Tween::Value(go, 0.f, 1.f, 0.1f, [&](float v) {
        char text[16];
        // Two decimals hide float rounding, so the values can be compared as text along with
        // "done".
        std::snprintf(text, sizeof text, "%.2f", v);
        seen.push_back(text);
    })
        .SetOnComplete([&] { seen.push_back("done"); });
    // The tween lasts 5 frames. The other 5 would expose callbacks that go on after completion.
    Frames(10, kDt);
    EXPECT_EQ(seen, (std::vector<std::string>{"0.20", "0.40", "0.60", "0.80", "1.00", "done"}));
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    // With a scale of 0, scaled time stands still, so the first tween can make no progress at all.
    Time::timeScale = 0;
    auto scaled = Tween::Value(nullptr, 0.f, 1.f, 0.5f);
    auto unscaled = Tween::Value(nullptr, 0.f, 1.f, 0.5f).SetUseUnscaledTime();
    // Exactly the 0.5 s that the unscaled tween needs.
    Frames(25, kDt);
    EXPECT_TRUE(scaled.IsTweening());
    EXPECT_FALSE(unscaled.IsTweening());
}

// ---- cancel and pause ------------------------------------------------------------------------------

TEST_F(TweenTest, CancelByObjectReachesEveryTweenOfThatObjectOnly) {
    // Run once without and once with completion callbacks; the set of cancelled tweens must be the
    // same both times.
    for (bool callComplete : {false, true}) {
        SCOPED_TRACE(callComplete ? "with completions" : "without completions");
        Engine::Reset();
        auto a = GameObject::Create("a");
        auto b = GameObject::Create("b");
        auto swatch = a->AddComponent<Swatch>();
        std::vector<std::string> done;
        // The inner lambda copies the text because the parameter is gone once record returns, but
        // refers to the list, which lives for the whole round.
        auto record = [&](std::string what) { return [&done, what] { done.push_back(what); }; };
        Tween::Scale(a, Vec3(2), 1).SetOnComplete(record("a scale"));
        // The three tweens are attached in different ways: to the object, to its transform and to
        // a component on it. Cancelling by object has to find them all.
        Tween::Value(a->transform(), 0.f, 1.f, 1).SetOnComplete(record("a value"));
        Tween::Alpha(swatch, 0, 1).SetOnComplete(record("a alpha"));
        auto other = Tween::Scale(b, Vec3(2), 1).SetOnComplete(record("b scale"));
        Frames(10, kDt);
        EXPECT_TRUE(Tween::IsTweening(a));
        Tween::Cancel(a, callComplete);
        EXPECT_FALSE(Tween::IsTweening(a));
        EXPECT_TRUE(other.IsTweening());
        // The completions run during Cancel, in the order in which the tweens were made.
        if (callComplete) EXPECT_EQ(done, (std::vector<std::string>{"a scale", "a value", "a alpha"}));
        else EXPECT_TRUE(done.empty());
        // At frame 10 the scale is about 1.2. Even when completions are called, cancelling does
        // not jump to the end value, and the later frames must leave the scale alone.
        const Vec3 left = a->transform()->localScale();
        EXPECT_GT(left.x, 1);  // stays where it was
        Frames(50, kDt);
        EXPECT_EQ(a->transform()->localScale(), left);
        EXPECT_EQ(done.back(), "b scale");
        // In the first round only the tween on the other object completes; in the second, its
        // entry follows the three from Cancel.
        EXPECT_EQ(done.size(), callComplete ? 4u : 1u);
    }
}

TEST_F(TweenTest, CancelByIdReachesThatTweenOnly) {
    for (bool callComplete : {false, true}) {
        SCOPED_TRACE(callComplete ? "with completion" : "without completion");
        Engine::Reset();
        go = GameObject::Create("model");
        int firstDone = 0, secondDone = 0;
        // Only the id is kept, which is enough to cancel the tween or ask about it later.
        int first = Tween::ScaleX(go, 2, 1).SetOnComplete([&] { ++firstDone; }).id;
        int second = Tween::MoveLocalY(go, 2, 1).SetOnComplete([&] { ++secondDone; }).id;
        EXPECT_NE(first, second);
        Frames(5, kDt);
        Tween::Cancel(first, callComplete);
        // Asks for the completion even in the round that went without it, so a tween that was
        // still remembered would raise the count.
        Tween::Cancel(first, true);  // again: nothing left to cancel
        EXPECT_EQ(firstDone, callComplete ? 1 : 0);
        EXPECT_FALSE(Tween::IsTweening(first));
        // The object still counts as tweening because its move goes on.
        EXPECT_TRUE(Tween::IsTweening(go));
        Frames(50, kDt);
        EXPECT_EQ(firstDone, callComplete ? 1 : 0);
        EXPECT_EQ(secondDone, 1);
        EXPECT_EQ(go->transform()->localPosition().y, 2);
        // Stopped after 5 of 50 frames, the scale stays near 1.1 while the move reaches its end.
        EXPECT_LT(go->transform()->localScale().x, 2);
    }
}

TEST_F(TweenTest, ATweenMayCancelItselfOrOthersFromItsCallbacks) {
    int completions = 0;
    int other = Tween::Value(go, 0.f, 1.f, 1).SetOnComplete([&] { ++completions; }).id;
    // Declared first because the callback refers to it. The id is read when the callback runs, by
    // which time the assignment below has been made.
    TweenHandle self;
    self = Tween::Value(go, 0.f, 1.f, 1, [&](float v) {
               if (v > 0.1f) {
                   // Ends the tween from within its own update, asking for the completion. The
                   // other tween is cancelled without one, so the total must be 1.
                   Tween::Cancel(self.id, true);
                   Tween::Cancel(other);
               }
           }).SetOnComplete([&] { ++completions; });
    Frames(100, kDt);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, PauseAllHoldsTheTweensOfNowAndResumeAllLetsThemFinishLater) {
    auto before = Tween::MoveLocalX(go, 10, 1);
    Frames(10, kDt);
    const float x = go->transform()->localPosition().x;
    Tween::PauseAll();
    // Made after the pause (a fade started by a back action): runs.
    auto after = Tween::Value(nullptr, 0.f, 1.f, 0.2f);
    // Long enough for the new tween, which needs 10 frames, while the paused one must not move at
    // all.
    Frames(20, kDt);
    EXPECT_EQ(go->transform()->localPosition().x, x);
    EXPECT_TRUE(before.IsTweening());
    EXPECT_FALSE(after.IsTweening());
    Tween::ResumeAll();
    // The 20 paused frames are part of the frame count: 10 + 20 + 40 = 70.
    EXPECT_EQ(RunUntilDone(before.id), 70);  // 10 frames before the pause, 40 after it
    EXPECT_EQ(go->transform()->localPosition().x, 10);
}

TEST_F(TweenTest, PauseAndResumeOneTween) {
    auto a = Tween::Value(nullptr, 0.f, 1.f, 0.2f);
    auto b = Tween::Value(nullptr, 0.f, 1.f, 0.2f);
    // Paused before its first frame, so none of its time has been used.
    a.Pause();
    Frames(10, kDt);
    EXPECT_TRUE(a.IsTweening());
    EXPECT_FALSE(b.IsTweening());
    a.Resume();
    // The full 10 frames are still to come after the 10 spent paused, so it ends in frame 20.
    EXPECT_EQ(RunUntilDone(a.id), 20);
}

// Covers a tween that writes to the object, a value tween that merely belongs to one, and a value
// tween with no owner. The first two go with their objects.
TEST_F(TweenTest, ATweenWhoseTargetDiesIsDroppedWithoutItsCompletion) {
    auto owner = GameObject::Create("owner");
    int completions = 0;
    auto moving = Tween::Scale(go, Vec3(2), 0.5f).SetOnComplete([&] { ++completions; });
    auto value = Tween::Value(owner, 0.f, 1.f, 0.5f).SetOnComplete([&] { ++completions; });
    auto free = Tween::Value(nullptr, 0.f, 1.f, 0.5f).SetOnComplete([&] { ++completions; });
    Frames(5, kDt);
    Destroy(go);
    Destroy(owner);
    // Asked before another frame has run: a destroyed target ends the tween for callers straight
    // away, and its entry need not have been swept out yet.
    EXPECT_FALSE(moving.IsTweening());
    EXPECT_FALSE(Tween::IsTweening(owner));
    Frames(50, kDt);
    EXPECT_EQ(completions, 1);  // only the tween without an owner
    EXPECT_FALSE(free.IsTweening());
    EXPECT_FALSE(value.IsTweening());
    EXPECT_EQ(Tween::Count(), 0);
}

// A refused tween comes back as a handle that tests false, so the caller can check it or simply
// chain setters on it.
TEST_F(TweenTest, BadTargetsAreRefusedWithAClearError) {
    EXPECT_FALSE(Tween::Scale(nullptr, Vec3(1), 1));
    EXPECT_EQ(Log::Count(LogLevel::Error, "A tween needs a target object"), 1);
    // The object has no component with a colour, and the message gives its name so that it can be
    // found in the scene.
    EXPECT_FALSE(Tween::Alpha(go, 0, 1));
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot tween the colour of \"model\": it has nothing with a colour"), 1);
    EXPECT_FALSE(Tween::MoveSpline(go, {Vec3(1)}, 1));
    EXPECT_EQ(Log::Count(LogLevel::Error, "A spline move needs at least two points, got 1"), 1);
    Destroy(go);
    EXPECT_FALSE(Tween::Scale(go, Vec3(1), 1));  // a dead target: nothing to do
    // Setters on no tween do nothing.
    TweenHandle none;
    none.SetEase(Ease::OutBack).SetDelay(1).SetOnComplete([] {});
    EXPECT_EQ(Tween::Count(), 0);
}

// ---- kinds and loops -------------------------------------------------------------------------------

TEST_F(TweenTest, OneAxisTweensLeaveTheOtherAxesToOthers) {
    go->transform()->SetLocalScale(Vec3(3, 0, 3));
    // Outside the range of the tween, so the final 1 proves that the callback ran.
    float lastY = -1;
    Tween::ScaleY(go, 1, 1).SetEase(Ease::InOutSine).SetOnUpdate([&](float y) { lastY = y; });
    // Ends in frame 25, half way through the other tween. If a tween wrote all three axes, they
    // would overwrite each other's values; z keeps its 3 because nothing animates it.
    Tween::ScaleX(go, 1, 0.5f);
    Frames(50, kDt);
    ExpectVec(go->transform()->localScale(), Vec3(1, 1, 3));
    EXPECT_EQ(lastY, 1);
}

TEST_F(TweenTest, RotateLocalGoesTheShortWayToTheEulerAngles) {
    go->transform()->SetLocalEulerAngles(Vec3(0, 350, 0));
    std::vector<float> yaws;
    // From 350 to 10 is 20 degrees the short way, 4 in each of 5 frames: 354, 358, 2, 6, 10. Plain
    // interpolation of the numbers would go back through 180.
    Tween::RotateLocal(go, Vec3(0, 10, 0), 0.1f).SetOnUpdateVec3([&](const Vec3& e) { yaws.push_back(e.y); });
    Frames(5, kDt);
    ASSERT_EQ(yaws.size(), 5u);
    EXPECT_NEAR(yaws[0], 354, 1e-3);
    EXPECT_NEAR(yaws[1], 358, 1e-3);
    EXPECT_NEAR(yaws[2], 2, 1e-3);  // through north, not round the back
    EXPECT_NEAR(yaws[4], 10, 1e-3);
    ExpectVec(go->transform()->localEulerAngles(), Vec3(0, 10, 0), 1e-3f);
}

TEST_F(TweenTest, AnEndlessPingPongRocksBackAndForth) {
    // The rocking model: to (0, 0, -25) over 1 s and back, without end.
    int completions = 0;
    auto rock = Tween::RotateLocal(go, Vec3(0, 0, -25), 1).SetLoopPingPong().SetOnComplete([&] { ++completions; });
    // Euler angles may read as 335 instead of -25. The signed difference from 0 makes the two the
    // same.
    auto z = [&] { return math::DeltaAngle(0, go->transform()->localEulerAngles().z); };
    Frames(50, kDt);
    EXPECT_NEAR(z(), -25, 1e-3);
    // Half of the way back, so -25 has shrunk to -12.5.
    Frames(25, kDt);
    EXPECT_NEAR(z(), -12.5f, 1e-2);
    Frames(25, kDt);
    EXPECT_NEAR(z(), 0, 1e-3);
    // Ten more legs, which is five round trips, so the model is upright again. An endless loop
    // must neither finish nor call its completion on the way.
    Frames(500, kDt);
    EXPECT_NEAR(z(), 0, 1e-2);
    EXPECT_TRUE(rock.IsTweening());
    EXPECT_EQ(completions, 0);
}

// A ping-pong count means round trips of two legs, while a clamp count means single passes. One
// leg takes 0.2 s or 10 frames, so two round trips end in frame 40 back at 0, and three passes end
// in frame 30 at 1.
TEST_F(TweenTest, CountedLoopsEndAfterTheirLegs) {
    struct Case {
        const char* name;
        bool pingPong;
        int count;
        int completeFrame;
        float endX;
    };
    const Case cases[] = {
        {"one round trip", true, 1, 20, 0},
        {"two round trips", true, 2, 40, 0},
        {"three times over", false, 3, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        go = GameObject::Create("model");
        auto h = Tween::MoveLocalX(go, 1, 0.2f);
        // The loop is set on the handle after the tween is made but before any frame has run.
        if (c.pingPong) h.SetLoopPingPong(c.count);
        else h.SetLoopClamp(c.count);
        EXPECT_EQ(RunUntilDone(h.id), c.completeFrame);
        EXPECT_NEAR(go->transform()->localPosition().x, c.endX, 1e-5);
    }
}

TEST_F(TweenTest, RotateAroundCountsWholeTurns) {
    // Two turns about the world up axis in one second; a zero-length spin is done at its first update.
    std::vector<float> yaws;
    auto spin = Tween::RotateAround(go, Vec3(0, 1, 0), 720, 1).SetOnUpdateVec3([&](const Vec3& e) {
        yaws.push_back(e.y);
    });
    Frames(5, kDt);
    // At 720 degrees a second, 5 frames or 0.1 s make 72 degrees. A turn worked out from the start
    // and end orientation would not move, since two whole turns end where they began.
    EXPECT_NEAR(yaws[4], 72, 1e-2);
    EXPECT_EQ(RunUntilDone(spin.id), 50);
    ExpectVec(go->transform()->forward(), Vec3(0, 0, 1), 1e-4f);
    int done = 0;
    Tween::RotateAround(go, Vec3(1, 0, 0), 360, 0).SetOnComplete([&] { ++done; });
    Frames(1, kDt);
    EXPECT_EQ(done, 1);
    // Looping spins go on turning the same way.
    auto forever = Tween::RotateAround(go, Vec3(0, 1, 0), 90, 0.1f).SetLoopClamp();
    Frames(15, kDt);  // 3 legs = 270 degrees
    // Each leg adds to the one before instead of starting over from the first orientation. Three
    // quarter turns from +z about the y axis leave the object facing -x.
    ExpectVec(go->transform()->forward(), Vec3(-1, 0, 0), 1e-3f);
    EXPECT_TRUE(forever.IsTweening());
}

TEST_F(TweenTest, AlphaKeepsTheColourAndColourTweensTheWholeOfIt) {
    auto swatch = go->AddComponent<Swatch>();
    swatch->color = {0, 0, 0, 0};
    auto hook = GameObject::Create("hook")->AddComponent<Hook>();
    hook->onUpdate = [&] {
        // Happens in the middle of the alpha tween. The red must survive, so the tween has to
        // change alpha in the current colour and not write back the one it started with.
        if (Time::frameCount == 5) swatch->color.r = 1;  // changed by someone else meanwhile
    };
    Tween::Alpha(go, 1, 0.2f);  // found on the object
    Frames(5, kDt);
    EXPECT_NEAR(swatch->color.a, 0.5f, 1e-5);
    Frames(5, kDt);
    EXPECT_EQ(swatch->color, (Color{1, 0, 0, 1}));
    // This one replaces all four channels, so the red set by the hook goes to 0.
    Tween::Color(swatch, Color{0, 1, 0, 0.5f}, 0.2f).SetEase(Ease::OutSine);
    Frames(10, kDt);
    EXPECT_EQ(swatch->color, (Color{0, 1, 0, 0.5f}));
    // An overshooting ease cannot push a colour outside 0..1.
    Tween::Alpha(swatch, 1, 0.2f).SetEase(Ease::OutBack).SetOnUpdateColor([](const Color& c) {
        EXPECT_LE(c.a, 1.0f);
    });
    Frames(10, kDt);
}

// ---- splines ---------------------------------------------------------------------------------------

TEST_F(TweenTest, ASplineMoveStartsAtTheFirstPointAndLastsExactlyItsDuration) {
    // The rover's target: placed at the first point, then along the path after a 1 s delay, easeInOutQuad.
    const std::vector<Vec3> path{{0, 0, 0}, {10, 0, 5}, {20, 2, 0}, {30, 0, 10}};
    go->transform()->SetPosition(path.front());
    int startedAt = 0, completedAt = 0;
    std::vector<Vec3> trail;
    Tween::MoveSpline(go, path, 2)
        .SetDelay(1)
        .SetEase(Ease::InOutQuad)
        .SetOnStart([&] { startedAt = Time::frameCount; })
        .SetOnUpdateVec3([&](const Vec3& p) { trail.push_back(p); })
        .SetOnComplete([&] { completedAt = Time::frameCount; });
    // The delay of 1 s ends in frame 50. The tween starts there and reports its first position,
    // although it has not moved yet.
    Frames(50, kDt);
    EXPECT_EQ(startedAt, 50);
    ASSERT_EQ(trail.size(), 1u);
    ExpectVec(trail[0], path.front());  // the start frame has no time left to move
    // Reaches frame 149, one short of the end: 50 frames of delay and 100 of movement make 150.
    Frames(99, kDt);
    EXPECT_EQ(completedAt, 0);
    Frames(1, kDt);
    EXPECT_EQ(completedAt, 150);
    EXPECT_EQ(go->transform()->position(), path.back());
    // It passes through every point on the way.
    for (const Vec3& p : path) {
        float nearest = 1e9f;
        // The path's points usually fall between two frames, so the nearest recorded position is
        // only expected to be close, not equal.
        for (const Vec3& q : trail) nearest = std::min(nearest, glm::length(q - p));
        EXPECT_LT(nearest, 0.7f) << p.x;
    }
}

TEST_F(TweenTest, ALinearSplineMoveKeepsAnEvenSpeedOverUnevenSegments) {
    // Points on a circle of radius 10 at 0, 10, 80 and 90 degrees: segments of about 1.7, 12.2 and 1.7.
    std::vector<Vec3> path;
    // The angles are chosen to make the middle segment about 7 times as long as the outer ones. If
    // each segment took an equal share of the time, the object would race through the middle.
    for (float degrees : {0.f, 10.f, 80.f, 90.f})
        path.emplace_back(10 * std::cos(degrees * math::kDeg2Rad), 0, 10 * std::sin(degrees * math::kDeg2Rad));
    // Holds the starting point, which the callback does not report, so 50 frames give 51 points
    // and 50 steps to compare.
    std::vector<Vec3> trail{path.front()};
    Tween::MoveSplineLocal(go, path, 1).SetOnUpdateVec3([&](const Vec3& p) { trail.push_back(p); });
    Frames(50, kDt);
    ASSERT_EQ(trail.size(), 51u);
    float shortest = 1e9f, longest = 0;
    for (std::size_t i = 1; i < trail.size(); ++i) {
        // The path is about 15.7 long, so an even step is about 0.31. The straight distance
        // between neighbours stands in for the length along the curve.
        float step = glm::length(trail[i] - trail[i - 1]);
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
    }
    EXPECT_LT(longest / shortest, 1.05f) << shortest << " " << longest;
    EXPECT_EQ(go->transform()->localPosition(), path.back());
}

TEST_F(TweenTest, ATweenPathGivesItsPointsInWorldSpace) {
    auto pathObject = GameObject::Create("path");
    // The offset tells the two spaces apart: the local point (0, 0, 10) must come out as (100, 0,
    // 10).
    pathObject->transform()->SetPosition(Vec3(100, 0, 0));
    auto path = pathObject->AddComponent<TweenPath>();
    path->points = {{0, 0, 0}, {0, 0, 10}};
    auto world = path->WorldPoints();
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world[1], Vec3(100, 0, 10));
    // World points go with MoveSpline, which sets the world position; MoveSplineLocal would take
    // them as local ones.
    Tween::MoveSpline(go, world, 0.5f);
    Frames(25, kDt);
    ExpectVec(go->transform()->position(), Vec3(100, 0, 10));
}

}  // namespace
