#pragma once
// VR scenes of the content folder run in process, with an account-store stand-in that counts the saves
// the scenes ask for: its assist holds no staged step, so every save logs "No staged step to save".
#include <string>

#include "accounts/record_progress.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/video/video_decoder.h"
#include "platform/video/video_clip.h"
#include "support/app_fixture.h"

namespace arbook::testing {

class VrSceneTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        AudioToolkit::OpenFromContent();
        auto store = GameObject::Create("AccountStore");
        store->AddComponent<RecordProgress>();
        store->AddComponent<RecordProgressAssist>();
    }
    void TearDown() override {
        SetVideoDecoderFactory(nullptr);
        AppTest::TearDown();
    }
    static int Saves() { return Log::Count(LogLevel::Info, "No staged step to save"); }
    static std::string Scene() { return Engine::Get().ActiveSceneName(); }
    static bool Load(const std::string& scene) { return Engine::Get().LoadSceneNow(scene); }
    static Ref<VideoClip> Clip(const std::string& name) {
        return AssetDatabase::Load<VideoClip>("video/" + name);
    }
    // Players from now on cannot open any clip.
    static void RefuseEveryClip() {
        struct Refusing : VideoDecoder {
            bool Open(const VideoClip&, std::string& error) override {
                error = "no decoder for this test";
                return false;
            }
            void Decode(double, VideoFrame&) override {}
        };
        SetVideoDecoderFactory([] { return std::make_unique<Refusing>(); });
    }
};

}  // namespace arbook::testing
