// The routine and tween services add themselves to the engine on first use, which may come from inside a
// frame step (a tween's completion starting the first routine ever): the engine must cope with a service
// added while it walks its services.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_service.h"
#include "support/engine_fixture.h"

using namespace arbook;

namespace {

class Counting : public EngineService {
public:
    int steps = 0;
    void SchedulerStep() override { ++steps; }
};

// Adds many services from inside its own step, so the engine's list grows (and moves) under the walk.
class AddsServices : public EngineService {
public:
    std::vector<std::unique_ptr<Counting>> added;
    void SchedulerStep() override {
        if (!added.empty()) return;
        for (int i = 0; i < 64; ++i) {
            added.push_back(std::make_unique<Counting>());
            Engine::Get().AddService(added.back().get(), ServiceOrder::kAccountSync);
        }
    }
};

class FirstUse : public arbook::testing::EngineTest {};

TEST_F(FirstUse, AServiceAddedDuringAStepTakesPartFromTheNextStepOn) {
    AddsServices adder;
    Counting later;  // the walk goes on to it after the list has grown
    Engine::Get().AddService(&adder, ServiceOrder::kDeviceFileReads);
    Engine::Get().AddService(&later, ServiceOrder::kDeviceFileReads);
    Frames(2);
    EXPECT_EQ(later.steps, 2);
    Engine::Get().RemoveService(&later);
    for (auto& c : adder.added) {
        EXPECT_EQ(c->steps, 1);
        Engine::Get().RemoveService(c.get());
    }
    Engine::Get().RemoveService(&adder);
}

}  // namespace
