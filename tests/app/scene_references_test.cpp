// Designer references that components reach through in their lifecycle steps: a scene that leaves one
// out, or points it at the wrong kind of object, is refused at load with the object and field named,
// and scenes that leave out the optional ones run without a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class SceneReferences : public AppTest {
protected:
    // Writes a one-scene content folder holding `objects` and loads it.
    bool Load(const std::string& objects) {
        std::filesystem::create_directories(content.path() / "scenes");
        std::ofstream(content.path() / "scenes/Refs.json")
            << R"({"format": 1, "scene": "Refs", "objects": [)" << objects << "]}";
        Paths::SetContent(content.path());
        return Engine::Get().LoadSceneNow("Refs");
    }
    static std::string FirstError() {
        for (const auto& e : Log::Entries())
            if (e.level == LogLevel::Error) return e.text;
        return {};
    }
    TempDir content;
};

struct Case {
    const char* what;
    const char* objects;
    const char* error;  // empty: the scene loads and runs
};

const Case kCases[] = {
    {"fade without its overlay", R"({"id": "f", "name": "Fade", "components": [{"type": "ScreenFade"}]})",
     R"(object "Fade", component ScreenFade, field "fade" expected a reference to a RectTransform, found nothing)"},
    {"fade onto an object without an Image",
     R"({"id": "f", "name": "Fade", "components": [{"type": "ScreenFade", "fields": {"fadeInOnStart": true,
         "fade": {"ref": "o"}}}]}, {"id": "o", "name": "Overlay", "components": [{"type": "RectTransform"}]})",
     R"(object "Fade", component ScreenFade, field "fade" expected an object with an Image, found "Overlay" without one)"},
    {"fade with its overlay",
     R"({"id": "f", "name": "Fade", "components": [{"type": "ScreenFade", "fields": {"fadeInOnStart": true,
         "fade": {"ref": "o"}}}]},
        {"id": "o", "name": "Overlay", "components": [{"type": "RectTransform"}, {"type": "Image"}]})",
     ""},
    {"gaze without camera or reticle", R"({"name": "Gaze", "components": [{"type": "GazeRaycast"}]})", ""},
    {"reticle without its parts", R"({"name": "Reticle", "components": [{"type": "GazeReticle"}]})", ""},
    {"login screen without its fields", R"({"name": "Login", "components": [{"type": "LoginManager"}]})", ""},
    {"child row without its parts", R"({"name": "Row", "components": [{"type": "ChildBox"}]})", ""},
    {"progress manager without a list", R"({"name": "PM", "components": [{"type": "ProgressManager"}]})", ""},
    {"page without director or button", R"({"name": "Page", "components": [{"type": "ExperienceControl"}]})", ""},
    {"tracking without a camera background",
     R"({"name": "Tracking", "components": [{"type": "ImageTargetManager"}]})", ""},
    {"item without its experience", R"({"name": "Item", "components": [{"type": "CountingInteractiveItem"}]})", ""},
    {"experience without content", R"({"name": "Exp", "components": [{"type": "CountingPageExperience"}]})", ""},
    {"recorder assist without a recorder",
     R"({"name": "Assist", "components": [{"type": "RecordProgressAssist"}]})", ""},
    {"input field without a text", R"({"name": "In", "components": [{"type": "InputField"}]})", ""},
    {"animator without a controller", R"({"name": "An", "components": [{"type": "Animator"}]})", ""},
    {"animation without a clip", R"({"name": "An", "components": [{"type": "Animation"}]})", ""},
    {"audio source without a clip",
     R"({"name": "Au", "components": [{"type": "AudioSource", "fields": {"playOnAwake": true}}]})", ""},
};

TEST_F(SceneReferences, EachSceneIsRefusedWithItsFieldOrRuns) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Log::Clear();
        const bool loaded = Load(c.objects);
        if (*c.error) {
            EXPECT_FALSE(loaded);
            EXPECT_NE(FirstError().find(c.error), std::string::npos) << FirstError();
            EXPECT_EQ(Log::Count(LogLevel::Error, "", true), 1);
        } else {
            ASSERT_TRUE(loaded) << FirstError();
            Frames(60);  // every lifecycle step, and a fade's whole run
        }
    }
}

// Every placeable class alone on an object, with none of its references set: either the scene is refused
// naming a required field, or it runs its lifecycle (and a fade's or a page's whole run) without a crash.
TEST_F(SceneReferences, EveryClassWithoutItsReferencesIsRefusedOrRuns) {
    int swept = 0;
    for (const TypeInfo* type : Registry::Get().All()) {
        if (!type->create || type->name == "Transform") continue;
        SCOPED_TRACE(type->name);
        Log::Clear();
        const bool loaded =
            Load(R"({"id": "x", "name": "Alone", "components": [{"type": ")" + type->name + R"("}]})");
        const auto fields = type->AllFields();
        const bool required =
            std::any_of(fields.begin(), fields.end(), [](const FieldInfo* f) { return bool(f->require); });
        EXPECT_EQ(loaded, !required) << FirstError();
        if (loaded) Frames(60);
        ++swept;
    }
    EXPECT_GT(swept, 100) << "the sweep did not see the app's types";
}

}  // namespace
