// The experiment menu: scene names by number, the click sound, and the content's menu buttons.
#include <gtest/gtest.h>

#include "accounts/experiment_menu_manager.h"
#include "accounts_fixture.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using ExperimentMenuTest = AccountsTest;

// Builds a scene text without objects and registers it under the given name, so that a later load
// of that name can succeed. The name goes into the JSON unescaped and must hold no quotes or
// backslashes.
void RegisterEmptyScene(const std::string& name) {
    Engine::Get().RegisterSceneText(name, R"({"format": 1, "scene": ")" + name + R"(", "objects": []})");
}

}  // namespace

TEST_F(ExperimentMenuTest, ButtonsLoadTheSceneOfTheirNumberAfterTheClickSound) {
    ASSERT_TRUE(AudioToolkit::OpenFromContent());
    ASSERT_TRUE(Engine::Get().LoadSceneNow("ExperimentMenu"));
    struct Case {
        const char* method;
        int number;
        const char* scene;
    };
    // The number is padded to at least two digits and never cut: 0 gives "00", 9 gives "09", 100
    // stays "100".
    const Case cases[] = {
        {"gotoARScene", 1, "ScienceAR_01"},   {"gotoARScene", 10, "ScienceAR_10"},
        {"gotoARScene", 0, "ScienceAR_00"},   {"gotoARScene", 100, "ScienceAR_100"},
        {"gotoARSceneChemestry", 9, "ChemestryAR_09"}, {"gotoARSceneChemestry", 12, "ChemestryAR_12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        RegisterEmptyScene(c.scene);
        // Each case ends in its target scene, so the menu has to be loaded again before its object
        // can be found.
        ASSERT_TRUE(Engine::Get().LoadSceneNow("ExperimentMenu"));
        // Silences the click of the case before; otherwise the check for "Item1A" could pass on an
        // old sound.
        AudioToolkit::StopAll();
        auto menu = Engine::Get().FindById("experimentMenu")->GetComponent<ExperimentMenuManager>();
        ASSERT_TRUE(Registry::Get().Call(*menu, c.method, c.number));
        EXPECT_TRUE(AudioToolkit::IsPlaying("Item1A"));
        EXPECT_EQ(Engine::Get().ActiveSceneName(), "ExperimentMenu") << "the scene changes at the end of the frame";
        Frames(1);
        EXPECT_EQ(Engine::Get().ActiveSceneName(), c.scene);
    }

    // The content's buttons, and the way back to the login screen by name.
    RegisterEmptyScene("ChemestryAR_02");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("ExperimentMenu"));
    // This click takes the number from the content's own button, so it tests the wiring in the
    // scene as well as the method.
    ASSERT_TRUE(Engine::Get().FindById("chemistry02")->GetComponent<Button>()->Click());
    Frames(1);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ChemestryAR_02");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("ExperimentMenu"));
    ASSERT_TRUE(Engine::Get().FindById("backToLogin")->GetComponent<Button>()->Click());
    Frames(1);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Login");
}
