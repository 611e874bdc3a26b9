// Scene data over every registered type, and what leaving a scene leaves behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/json_lines.h"
#include "platform/core/registry.h"
#include "platform/core/scene_data.h"
#include "platform/core/screen.h"
#include "platform/render/rendering.h"
#include "platform/render/screenshots.h"
#include "support/app_fixture.h"
#include "support/gl_backend.h"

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

// The address sanitizer holds freed memory in quarantine: under it the resident set tells nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSetTells = false;
#else
constexpr bool kResidentSetTells = true;
#endif

// The memory the process holds now (its resident set), in bytes.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The AR scene loaded again and again on the real renderer, as under --shots: the GL objects of a left
// scene are released, and the process's memory stays where the first reload took it (frames the driver
// had queued without bound used to add about half a megabyte each).
TEST_F(SceneLifetime, ReloadingTheArSceneOnTheRealRendererReleasesItsGlObjectsAndMemory) {
    std::string error;
    gl::GlRenderBackend* gl = InstallGlBackend(error);
    if (!gl) GTEST_SKIP() << error;
    TempDir shots;
    ASSERT_TRUE(Screenshots::Start(shots.path(), 0, error)) << error;
    Engine::Get().RegisterSceneText("Empty", R"({"format": 1, "scene": "Empty", "objects": []})");
    std::size_t reloadObjects = 0, reloadBytes = 0;
    for (int load = 0; load < 20; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        ASSERT_TRUE(Engine::Get().LoadSceneNow("ARTest"));
        Show("Page1");
        Frames(16);
        // The first load shows less of the page (its model comes in later): the first reload is the level.
        if (load == 1) {
            reloadObjects = gl->liveObjects();
            reloadBytes = ResidentBytes();
        }
        if (load > 1) {
            EXPECT_EQ(gl->liveObjects(), reloadObjects);
        }
    }
    if (kResidentSetTells) {
        EXPECT_LT(ResidentBytes(), reloadBytes + (32u << 20));
    }
    // Out of the AR scene, its textures and meshes leave the GPU: at least the page's rocket model (four
    // meshes of three GL objects each) and its stripes.
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Empty"));
    Frames(2);
    EXPECT_LE(gl->liveObjects() + 13, reloadObjects);
    Screenshots::Stop();
    Rendering::SetBackend(nullptr);
}

}  // namespace
