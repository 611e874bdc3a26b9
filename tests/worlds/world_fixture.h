#pragma once
// The world tests: the repository's content with the audio toolkit open, a world scene loaded and tuned
// before its first frame.
#include <string>

#include "platform/audio/audio_toolkit.h"
#include "support/app_fixture.h"

namespace arbook::testing {

class WorldTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        AudioToolkit::OpenFromContent();
    }
    void TearDown() override {
        AudioToolkit::Close();
        AppTest::TearDown();
    }
    static void Load(const std::string& scene) { ASSERT_TRUE(Engine::Get().LoadSceneNow(scene)) << scene; }
    static std::string Scene() { return Engine::Get().ActiveSceneName(); }
    // Runs frames until the active scene changes (at most `limit` seconds); the seconds it took, or -1.
    static float UntilSceneChanges(float limit) {
        const std::string before = Scene();
        const float start = Time::time;
        while (Time::time - start < limit) {
            Frames(1);
            if (Scene() != before) return Time::time - start;
        }
        return -1;
    }
};

}  // namespace arbook::testing
