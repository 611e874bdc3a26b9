// Type lookups answer as dynamic_cast would, including interfaces that sit at an offset inside the
// component, for components made every way (AddComponent, the registry, attached by hand).
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "support/engine_fixture.h"

using namespace arbook;

namespace {

struct IPointable {
    virtual ~IPointable() = default;
    virtual int Id() const = 0;
};
struct IPadding {
    virtual ~IPadding() = default;
    double pad[3] = {};
};

class Plain : public Behaviour {};
class Pointable : public Behaviour, public IPadding, public IPointable {
public:
    int Id() const override { return 7; }
};
class MorePointable : public Pointable {};

using ComponentCastTest = arbook::testing::EngineTest;

TEST_F(ComponentCastTest, LookupsMatchDynamicCastHoweverTheComponentWasMade) {
    Registry::Get().Class<Pointable, Behaviour>("Pointable");
    auto go = GameObject::Create("page");
    go->AddComponent<Plain>();
    go->AddComponent<MorePointable>();
    go->Attach(Registry::Get().Find("Pointable")->create());
    go->Attach(std::make_shared<Pointable>());  // made without a kind: the slow path
    for (int round = 0; round < 2; ++round) {   // the second round reads the cached answers
        SCOPED_TRACE(round);
        auto all = go->GetComponents<IPointable>();
        ASSERT_EQ(all.size(), 3u);
        for (auto& p : all) EXPECT_EQ(p->Id(), 7);
        std::size_t i = 0;
        for (const auto& c : go->components()) {
            IPointable* expected = dynamic_cast<IPointable*>(c.get());
            EXPECT_EQ(ComponentCast<IPointable>(c.get()), expected) << i;
            EXPECT_EQ(ComponentCast<Pointable>(c.get()), dynamic_cast<Pointable*>(c.get())) << i;
            EXPECT_EQ(ComponentCast<Transform>(c.get()), dynamic_cast<Transform*>(c.get())) << i;
            ++i;
        }
        EXPECT_TRUE(go->GetComponent<MorePointable>());
        EXPECT_FALSE(go->GetComponent<Transform>()->GetComponent<IPadding>() == nullptr);
    }
}

}  // namespace
