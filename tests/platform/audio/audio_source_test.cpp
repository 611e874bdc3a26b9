// AudioSource: a clip asset from scene data, play, delayed play, stop, time, and what stops it.
#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Tests of the component on its own object "speaker", with the catalogue from the audio fixture
// supplying the clips.
class Source : public AudioTest {
protected:
    Ref<AudioSource> Make(const std::string& clipPath) {
        auto go = GameObject::Create("speaker");
        auto s = go->AddComponent<AudioSource>();
        std::string error;
        s->clip = AssetDatabase::Load<AudioClip>(clipPath, &error);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_TRUE(s->clip) << error;
        return s;
    }
};

}  // namespace

TEST_F(Source, ClipAssetsNameAnItemOrAClipFile) {
    auto byItem = AssetDatabase::Load<AudioClip>("audio/Drip");
    ASSERT_TRUE(byItem);
    // An item name gives that item's first clip: Drip has two, and drip1 with its 0.3 s is the one
    // returned.
    EXPECT_EQ(byItem->file, "audio/drip1.wav");
    EXPECT_FLOAT_EQ(byItem->length, 0.3f);
    auto byFile = AssetDatabase::Load<AudioClip>("audio/drip2.wav");
    ASSERT_TRUE(byFile);
    EXPECT_FLOAT_EQ(byFile->length, 0.5f);
    // Found by file, the clip still knows which item it belongs to.
    EXPECT_EQ(byFile->item, "Drip");
    std::string error;
    EXPECT_FALSE(AssetDatabase::Load<AudioClip>("audio/Nothing", &error));
    EXPECT_EQ(error, "no audio item or clip file \"audio/Nothing\" in audio/catalogue.json");
    // "Pop" is a catalogue item, but audio assets are looked up under "audio/", so the same name
    // under another folder fails.
    EXPECT_FALSE(AssetDatabase::Load<AudioClip>("sounds/Pop", &error));
}

TEST_F(Source, SceneDataSetsTheClipAndAnUnknownClipRefusesTheScene) {
    Engine::Get().RegisterSceneText("S", R"({"format": 1, "scene": "S", "objects": [
        {"id": "a", "name": "A", "components": [{"type": "AudioSource", "fields": {"clip": {"asset": "audio/Narration"}, "volume": 0.5}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("S"));
    auto s = GameObject::Find("A")->GetComponent<AudioSource>();
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->clip->length, 2.0f);
    EXPECT_FLOAT_EQ(s->volume, 0.5f);

    Engine::Get().RegisterSceneText("Bad", R"({"format": 1, "scene": "Bad", "objects": [
        {"id": "a", "name": "A", "components": [{"type": "AudioSource", "fields": {"clip": {"asset": "audio/Nope"}}}]}]})");
    // One clip that can't be resolved refuses the whole scene, so a misspelt name shows up at load
    // and not as silence later. The component is on the text's second line, hence "Bad.json:2:".
    EXPECT_FALSE(Engine::Get().LoadSceneNow("Bad"));
    EXPECT_EQ(Log::Count(LogLevel::Error, "Scene 'Bad' couldn't be loaded: Bad.json:2:", true), 1);
}

TEST_F(Source, PlaysItsClipByGameTimeAndStopsAtItsEnd) {
    auto s = Make("audio/Pop");  // 0.4 s
    s->Play();
    // 0.3 s of the 0.4 s clip; the next step reaches the end, stops the source and puts its time
    // back to 0.
    Frames(3, 0.1f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.3f, 1e-5);
    Frames(1, 0.1f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
}

TEST_F(Source, ADelayedPlayCountsAsPlayingAndSoundsAfterTheDelay) {
    auto s = Make("audio/Pop");
    s->PlayDelayed(0.15f);
    EXPECT_TRUE(s->isPlaying());
    Frames(1, 0.1f);
    // 0.1 s is still inside the 0.15 s delay: playing is already true, but the clip's time hasn't
    // moved.
    EXPECT_EQ(s->time(), 0);
    Frames(1, 0.1f);  // 0.05 s past the delay
    // The delay ends within a step, and the rest of that step counts: 0.2 s less 0.15 s leaves
    // 0.05 s of the clip.
    EXPECT_NEAR(s->time(), 0.05f, 1e-5);
    Frames(4, 0.1f);
    EXPECT_FALSE(s->isPlaying());  // 0.15 + 0.4 s
}

TEST_F(Source, TimeSetBeforePlayIsWhereItStartsAndStopRewinds) {
    auto s = Make("audio/Narration");  // 2 s
    s->SetTime(1.5f);
    s->Play();
    // Starting at 1.5 s, four steps reach 1.9 s of the 2 s clip and the fifth ends it.
    Frames(4, 0.1f);
    EXPECT_TRUE(s->isPlaying());
    Frames(1, 0.1f);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    Frames(2, 0.1f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
}

TEST_F(Source, DisablingOrUnloadingStopsItButStopAllDoesNot) {
    auto s = Make("audio/Narration");
    s->Play();
    AudioToolkit::StopAll();
    // The toolkit's StopAll leaves the voice of an AudioSource alone; such a voice carries no item
    // name, as the last test shows.
    EXPECT_TRUE(s->isPlaying());
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // Refused with a warning and not kept for later: the object must be active when Play is
    // called.
    s->Play();  // not active: refused
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Cannot play a disabled AudioSource on \"speaker\""), 1);

    s->gameObject()->SetActive(true);
    s->Play();
    Engine::Get().RegisterSceneText("Next", R"({"format": 1, "scene": "Next", "objects": []})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Next"));
    // The load removes the source's object and its voice with it. Toolkit sounds, in contrast, go
    // on across a scene load.
    EXPECT_TRUE(AudioMixer::Get().voices().empty());
}

TEST_F(Source, VolumeAndPositionFollowTheComponentWhilePlaying) {
    auto s = Make("audio/Narration");
    s->playOnAwake = true;
    // The flag is set after the component was added, so the object is switched off and on again to
    // make it take effect.
    s->gameObject()->SetActive(false);
    s->gameObject()->SetActive(true);  // plays when enabled
    ASSERT_TRUE(s->isPlaying());
    s->volume = 0.3f;
    s->transform()->SetPosition(Vec3(4, 0, 0));
    // Volume and position are plain changes on the component; the voice picks them up when a frame
    // runs.
    Frames(1, 0.1f);
    // A pointer into the mixer's own voices, so it is used at once, before another step could end
    // the voice.
    const AudioVoice* v = AudioMixer::Get().Find(s->voiceId());
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->Gain(), 0.3f);
    EXPECT_EQ(v->position, Vec3(4, 0, 0));
    EXPECT_TRUE(v->item.empty());
}
