// A behaviour's routine or delayed call that throws takes the behaviour down like a failed Update:
// logged with the object path, the behaviour disabled, the frame goes on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/log.h"
#include "routine_support.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Makes two sibling components fail, one in a routine and one in a delayed call, while a third
// goes on updating. Each failure must be logged once with the object's path and disable just the
// component that threw.
class Faulting : public Host {
public:
    void Explode() { throw std::runtime_error("no clip"); }
};

Routine ThrowsNextFrame() {
    // Waiting first makes the throw come from a frame step instead of from StartRoutine itself.
    co_await NextFrame{};
    throw std::runtime_error("no clip");
}

class RoutineErrors : public RoutineTest {
protected:
    void SetUp() override {
        RoutineTest::SetUp();
        // Registration lets Invoke find Explode and gives the log its class name.
        Registry::Get().Class<Faulting, Host>("Faulting").Method("Explode", &Faulting::Explode);
    }
};

TEST_F(RoutineErrors, AFailedRoutineOrInvokeDisablesItsBehaviourOnly) {
    auto page = GameObject::Create("Page");
    auto a = GameObject::Create("A", page->transform())->AddComponent<Faulting>();
    auto b = GameObject::Create("B", page->transform())->AddComponent<Faulting>();
    auto bystander = MakeHost("bystander");
    int updates = 0;
    bystander->onUpdate = [&] { ++updates; };
    a->StartRoutine(ThrowsNextFrame());
    // 0.01 seconds is less than one frame, so the call comes in frame 1.
    b->Invoke("Explode", 0.01f);
    Frames(4);
    EXPECT_EQ(Log::Count(LogLevel::Error,
                         "An error in a routine of Faulting on \"Page/A\": no clip; the component is disabled"),
              1);
    EXPECT_EQ(Log::Count(LogLevel::Error,
                         "An error in Invoke of Faulting on \"Page/B\": no clip; the component is disabled"),
              1);
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(b->enabled());
    EXPECT_EQ(updates, 4);
}

}  // namespace
