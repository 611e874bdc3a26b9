// A component whose callback throws is reported once (object path, component, step), disabled, and the
// frame goes on for everyone else. A class registered before its base fails the registration.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "support/engine_fixture.h"

using namespace arbook;

namespace {

// Throws from the one step it is told to.
class Faulty : public Behaviour {
public:
    // Static, so a test can choose the step before AddComponent creates the instance, in time for
    // the earliest callbacks.
    static inline std::string failIn;
    int updates = 0;
    void Awake() override { Fail("Awake"); }
    void OnEnable() override { Fail("OnEnable"); }
    void Start() override { Fail("Start"); }
    void Update() override {
        // Counted before the throw, so a failing Update leaves updates at 1, not 0.
        ++updates;
        Fail("Update");
    }
    void FixedUpdate() override { Fail("FixedUpdate"); }
    void LateUpdate() override { Fail("LateUpdate"); }
    void OnDisable() override { Fail("OnDisable"); }
    void OnDestroy() override { Fail("OnDestroy"); }

private:
    void Fail(const char* step) {
        if (failIn == step) throw std::runtime_error(std::string("broken in ") + step);
    }
};

class Counter : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class RobustFrame : public arbook::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Counter has no such registration and can still be added with AddComponent.
        Registry::Get().Class<Faulty, Behaviour>("Faulty");
    }
    void TearDown() override {
        // Cleared before the base class tears down, so callbacks run during teardown do not throw.
        Faulty::failIn.clear();
        EngineTest::TearDown();
    }
};

TEST_F(RobustFrame, AThrowingCallbackIsLoggedOnceAndDisablesOnlyItsComponent) {
    struct Case {
        const char* step;
        bool disabled;  // a failure while going away has nothing left to disable
    };
    for (Case k : {Case{"Awake", true}, Case{"OnEnable", true}, Case{"Start", true}, Case{"Update", true},
                   Case{"FixedUpdate", true}, Case{"LateUpdate", true}, Case{"OnDisable", false},
                   Case{"OnDestroy", false}}) {
        SCOPED_TRACE(k.step);
        // Reset comes before Log::Clear because failIn still names the previous case's step: an
        // error logged while old objects go away must not count here.
        Engine::Reset();
        Log::Clear();
        Faulty::failIn = k.step;
        auto page = GameObject::Create("Page");
        auto note = GameObject::Create("Note", page->transform());
        auto faulty = note->AddComponent<Faulty>();
        auto other = note->AddComponent<Counter>();
        Frames(5);
        // Destroying the parent takes Faulty with it, and the report must still give the full path
        // "Page/Note".
        if (std::string(k.step) == "OnDisable" || std::string(k.step) == "OnDestroy") Destroy(page);
        Frames(2);
        const std::string line = std::string("An error in ") + k.step + " of Faulty on \"Page/Note\": broken in " +
                                 k.step + (k.disabled ? "; the component is disabled" : "");
        // For Update the whole line reads: An error in Update of Faulty on "Page/Note": broken in
        // Update; the component is disabled.
        EXPECT_EQ(Log::Count(LogLevel::Error, line), 1);
        EXPECT_EQ(Log::Count(LogLevel::Error, "An error in", true), 1) << "reported more than once";
        if (k.disabled) {
            EXPECT_FALSE(faulty->enabled());
            EXPECT_LE(faulty->updates, 1) << "a disabled component kept updating";
            // 5 + 2 frames make 7 updates, so Counter missed none, not even in the frame where its
            // neighbour threw.
            EXPECT_EQ(other->updates, 7) << "the frame did not go on for the other component";
        }
    }
}

// Orphan is not registered anywhere in this test, which makes it an unknown base for OrphanChild.
class Orphan : public Faulty {};
class OrphanChild : public Orphan {};

TEST_F(RobustFrame, RegisteringAClassBeforeItsBaseFailsWithAClearMessage) {
    try {
        Registry::Get().Class<OrphanChild, Orphan>("OrphanChild");
        // FAIL() returns from the test instead of throwing, so the handler below sees only
        // exceptions from the registry.
        FAIL() << "registered without its base";
    } catch (const RegistrationError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot register class OrphanChild: its base class is not registered"),
                  std::string::npos)
            << e.what();
    }
    // A refused registration leaves no entry behind under its name.
    EXPECT_EQ(Registry::Get().Find("OrphanChild"), nullptr);
}

}  // namespace
