// Scene data over every registered type, and what leaving a scene leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/json_lines.h"
#include "platform/core/registry.h"
#include "platform/core/scene_data.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class SceneLifetime : public AppTest {};

// Every field of every class, at its default value, survives dump -> reload -> dump unchanged.
TEST_F(SceneLifetime, EveryRegisteredTypeRoundTripsThroughSceneData) {
    int swept = 0;
    for (const TypeInfo* type : Registry::Get().All()) {
        if (!type->create || type->name == "Transform") continue;
        SCOPED_TRACE(type->name);
        auto go = std::make_shared<GameObject>("Holder");
        go->sceneId = "holder";
        go->Attach(type->create(), false);
        JsonWithLines doc;
        doc.root = SceneData::DumpObject(*go);
        std::shared_ptr<GameObject> reloaded;
        std::string error;
        const auto fields = type->AllFields();
        if (std::any_of(fields.begin(), fields.end(), [](const FieldInfo* f) { return bool(f->require); })) {
            // A default instance leaves out a reference the class cannot work without: refused, by name.
            EXPECT_FALSE(SceneData::BuildObject(doc, "", type->name + ".json", "", reloaded, error));
            EXPECT_NE(error.find("expected a reference"), std::string::npos) << error;
            SceneData::ReleaseTree({go});
            ++swept;
            continue;
        }
        ASSERT_TRUE(SceneData::BuildObject(doc, "", type->name + ".json", "", reloaded, error)) << error;
        EXPECT_EQ(SceneData::DumpObject(*reloaded), doc.root);
        SceneData::ReleaseTree({go, reloaded});
        ++swept;
    }
    EXPECT_GT(swept, 40) << "the sweep did not see the app's types";
}

std::size_t TreeSize(const GameObject& go) {
    std::size_t n = 0;
    go.VisitTree(true, [&](const GameObject&) {
        ++n;
        return true;
    });
    return n;
}

// Leaving a scene frees its objects: after the next scene is in, only the persistent ones stay in memory.
TEST_F(SceneLifetime, LeavingASceneFreesItsObjects) {
    Engine::Get().RegisterSceneText("Empty", R"({"format": 1, "scene": "Empty", "objects": []})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Empty"));
    Frames(2);
    const std::size_t baseObjects = GameObject::LiveCount();
    for (const char* scene : {"Demo", "ARTest", "Showcase", "Menu", "ExperimentMenu", "Login"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(Engine::Get().LoadScene(scene));
        Seconds(2);
        const std::size_t inScene = GameObject::LiveCount();
        EXPECT_GT(inScene, baseObjects);
        ASSERT_TRUE(Engine::Get().LoadScene("Empty"));
        Frames(2);
        std::size_t persistent = 0;
        for (const auto& root : Engine::Get().PersistentScene().roots()) persistent += TreeSize(*root);
        EXPECT_EQ(GameObject::LiveCount(), baseObjects + persistent) << "objects of the left scene are still held";
    }
}

}  // namespace
