// The audio toolkit: named items timed by game time, fades, stop-all, volume and pitch.
#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "platform/core/log.h"

using namespace arbook;
using namespace arbook::testing;

namespace {
using Toolkit = AudioTest;

// Gain of the first voice found for the item. A return of -1 means that none plays, as 0 is a gain
// a playing voice can really have.
float GainOf(const std::string& item) {
    for (const auto& v : AudioMixer::Get().voices())
        if (v.item == item) return v.Gain();
    return -1;
}
}  // namespace

TEST_F(Toolkit, ASoundPlaysForItsClipLengthInGameTime) {
    // Moves the clock on first, so the length is shown to count from the play and not from time 0.
    Frames(1, 0.1f);
    AudioSound pop = AudioToolkit::Play("Pop");  // 0.4 s
    EXPECT_TRUE(pop.IsPlaying());
    EXPECT_TRUE(AudioToolkit::IsPlaying("Pop"));
    Frames(3, 0.1f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Pop"));
    EXPECT_NEAR(pop.time(), 0.3f, 1e-5);
    Frames(1, 0.1f);  // 0.4 s after the play
    EXPECT_FALSE(AudioToolkit::IsPlaying("Pop"));
    EXPECT_FALSE(pop.IsPlaying());
    // The handle outlives its sound. Once the sound has ended, changes through the handle are
    // dropped and its values read as 0.
    pop.SetPitch(3);  // a finished sound ignores calls
    EXPECT_EQ(pop.pitch(), 0);
}

TEST_F(Toolkit, ASoundStartedInAFrameDoesNotAdvanceInThatFrame) {
    auto go = GameObject::Create("player");
    // Starts the sound from inside a frame's Update, the one case where play and audio step share
    // a frame.
    struct Player : Behaviour {
        AudioSound sound;
        void Update() override {
            // An id of 0 means that nothing was started yet. Without this check a new sound would
            // start in each Update and the time would stay at 0.
            if (!sound.id()) sound = AudioToolkit::Play("Pop");
        }
    };
    auto p = go->AddComponent<Player>();
    Frames(1, 0.1f);  // played in Update, before the audio step of the same frame
    // Time stays at 0 here because the sound wasn't yet playing during the time this frame stands
    // for; the next frame counts in full.
    EXPECT_NEAR(p->sound.time(), 0, 1e-6);
    Frames(1, 0.1f);
    EXPECT_NEAR(p->sound.time(), 0.1f, 1e-5);
}

TEST_F(Toolkit, StopWithAFadeKeepsPlayingUntilTheFadeEnds) {
    AudioToolkit::Play("Narration");  // 2 s, volume 0.8
    Frames(2, 0.1f);
    AudioToolkit::Stop("Narration", 0.5f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Narration"));
    Frames(2, 0.1f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Narration"));
    // After 0.2 of 0.5 s the fade factor is 0.6. It multiplies the item's volume of 0.8, giving
    // 0.48.
    EXPECT_NEAR(GainOf("Narration"), 0.8f * 0.6f, 1e-5);  // 0.2 of 0.5 s faded
    // 0.4 s after the stop: nearly silent, but still reported as playing until the fade is over.
    Frames(2, 0.1f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Narration"));
    Frames(1, 0.1f);  // 0.5 s after the stop
    EXPECT_FALSE(AudioToolkit::IsPlaying("Narration"));
}

TEST_F(Toolkit, AStopAtOnceEndsAFadeUnderWayAndALongerFadeDoesNotExtendIt) {
    AudioToolkit::Play("Narration");
    AudioToolkit::Stop("Narration", 0.3f);
    AudioToolkit::Stop("Narration", 5.0f);  // ignored: the first fade ends sooner
    // 0.3 s is the end of the first fade. Had the second call replaced it, the sound would still
    // be heard here.
    Frames(3, 0.1f);
    EXPECT_FALSE(AudioToolkit::IsPlaying("Narration"));

    AudioToolkit::Play("Narration");
    AudioToolkit::Stop("Narration", 1.0f);
    Frames(1, 0.1f);
    // With no fade time the stop takes effect inside the call, even though 0.9 s of the earlier
    // fade remain.
    AudioToolkit::Stop("Narration");
    EXPECT_FALSE(AudioToolkit::IsPlaying("Narration"));
}

TEST_F(Toolkit, StopAllFadesEverySoundAndThenStopsAtOnce) {
    AudioToolkit::Play("Music");
    AudioToolkit::Play("Narration");
    AudioToolkit::Play("Pop");
    AudioToolkit::StopAll(0.5f);
    // 0.4 s is Pop's whole clip but 0.1 s short of the fade's end. The fade doesn't hold a short
    // sound past its own end, and the two longer ones still play.
    Frames(4, 0.1f);
    EXPECT_FALSE(AudioToolkit::IsPlaying("Pop"));  // ended on its own within the fade
    EXPECT_TRUE(AudioToolkit::IsPlaying("Music"));
    EXPECT_TRUE(AudioToolkit::IsPlaying("Narration"));
    // A second call without a fade cuts the running fades short and leaves the mixer empty at
    // once.
    AudioToolkit::StopAll();
    EXPECT_FALSE(AudioToolkit::IsPlaying("Music"));
    EXPECT_FALSE(AudioToolkit::IsPlaying("Narration"));
    EXPECT_TRUE(AudioMixer::Get().voices().empty());
}

TEST_F(Toolkit, AnUnknownItemWarnsOncePerPlayAndPlaysNothing) {
    AudioSound s = AudioToolkit::Play("NoSuchSound");
    // Play returns a handle even when it finds nothing, so callers may use it without a check.
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_FALSE(AudioToolkit::IsPlaying("NoSuchSound"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Audio item \"NoSuchSound\" is not in the audio catalogue"), 1);
    // The form with a position warns just like the plain one, bringing the count to two.
    AudioToolkit::Play("NoSuchSound", Vec3(1, 2, 3));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Audio item \"NoSuchSound\"", true), 2);
    EXPECT_TRUE(AudioMixer::Get().voices().empty());
    // Reading and stopping an unknown item are quiet.
    AudioToolkit::Stop("NoSuchSound", 1);
    EXPECT_EQ(AudioToolkit::GetVolume("NoSuchSound"), 0);
    EXPECT_EQ(AudioToolkit::FirstClipLength("NoSuchSound"), 0);
    // The two warnings from Play are the whole log, so the stop and the reads above added nothing.
    EXPECT_EQ(Log::Entries().size(), 2u);
}

TEST_F(Toolkit, PitchOfTheSoundJustStartedChangesHowLongItPlays) {
    AudioSound s = AudioToolkit::Play("Narration");  // 2 s
    // At pitch 2 the clip runs through twice as fast: nine steps cover 1.8 s of its 2 s, and the
    // tenth ends it after 1 s of game time.
    s.SetPitch(2);
    Frames(9, 0.1f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Narration"));
    Frames(1, 0.1f);
    EXPECT_FALSE(AudioToolkit::IsPlaying("Narration"));
    // Another sound of the item keeps the item's own pitch.
    EXPECT_EQ(AudioToolkit::Play("Narration").pitch(), 1);
}

TEST_F(Toolkit, ItemVolumeIsReadWrittenAndReachesItsPlayingSounds) {
    EXPECT_FLOAT_EQ(AudioToolkit::GetVolume("Narration"), 0.8f);
    AudioToolkit::Play("Narration");
    AudioToolkit::SetVolume("Narration", 0.25f);
    EXPECT_FLOAT_EQ(AudioToolkit::GetVolume("Narration"), 0.25f);
    // No frame has run: the new item volume is in the gain of the playing sound straight away.
    EXPECT_FLOAT_EQ(GainOf("Narration"), 0.25f);
    // Out of range, so it is limited to 1 and not refused; the earlier 0.25 is replaced.
    AudioToolkit::SetVolume("Narration", 7);
    EXPECT_FLOAT_EQ(AudioToolkit::GetVolume("Narration"), 1);
    // Drip has clips of 0.3 and 0.5 s; this reads the first, whichever would be played next.
    EXPECT_FLOAT_EQ(AudioToolkit::FirstClipLength("Drip"), 0.3f);
}

TEST_F(Toolkit, ALoopingItemPlaysUntilStoppedAndSeveralClipsPlayInTurn) {
    AudioToolkit::Play("Music");  // 1 s loop
    // 2.5 s is two and a half laps of the 1 s clip, so passing the end hasn't stopped it.
    Frames(25, 0.1f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Music"));
    AudioToolkit::Stop("Music");
    EXPECT_FALSE(AudioToolkit::IsPlaying("Music"));

    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        AudioToolkit::Play("Drip");
        // New voices are added at the back, so this is the one just started. The three plays
        // overlap, and the third returns to the first clip.
        files.push_back(AudioMixer::Get().voices().back().file);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"audio/drip1.wav", "audio/drip2.wav", "audio/drip1.wav"}));
}

TEST_F(Toolkit, SoundsGoOnAcrossSceneLoads) {
    Engine::Get().RegisterSceneText("Next", R"({"format": 1, "scene": "Next", "objects": []})");
    AudioToolkit::Play("Music");
    ASSERT_TRUE(Engine::Get().LoadScene("Next"));
    // LoadScene takes effect as frames run, unlike LoadSceneNow, so the active scene is checked
    // after them.
    Frames(2, 0.1f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Next");
    EXPECT_TRUE(AudioToolkit::IsPlaying("Music"));
}

TEST_F(Toolkit, AClosedToolkitIsAbsentAndEveryCallIsSafe) {
    AudioToolkit::Play("Music");
    // Closing also stops what is playing, so no voice is left without the toolkit that could stop
    // it.
    AudioToolkit::Close();
    EXPECT_FALSE(AudioToolkit::DoesInstanceExist());
    EXPECT_TRUE(AudioMixer::Get().voices().empty());
    EXPECT_FALSE(AudioToolkit::Play("Music").IsPlaying());
    EXPECT_FALSE(AudioToolkit::IsPlaying("Music"));
    AudioToolkit::StopAll(0.5f);
    AudioToolkit::SetVolume("Music", 0.5f);
    EXPECT_EQ(AudioToolkit::FirstClipLength("Music"), 0);
    // With the toolkit closed even Play is silent in the log, where an open toolkit would warn
    // about an item it doesn't have. Code that runs without audio therefore needs no checks.
    EXPECT_TRUE(Log::Entries().empty());
}

TEST_F(Toolkit, TheOutputHearsStartsUpdatesAndStopsWithPositionAndGain) {
    // Declared ahead of the output, which keeps a pointer to it and writes to it whenever the
    // mixer reports something.
    std::vector<RecordingOutput::Event> events;
    AudioMixer::Get().SetOutput(std::make_unique<RecordingOutput>(&events));
    AudioToolkit::Play("Pop", Vec3(1, 2, 3));
    // The start is reported from within Play, before a frame has run.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, "start");
    EXPECT_TRUE(events[0].voice.positional);
    EXPECT_EQ(events[0].voice.position, Vec3(1, 2, 3));
    EXPECT_EQ(events[0].voice.file, "audio/pop.wav");
    // Pop lasts 0.4 s: steps at 0.1, 0.2 and 0.3 s are updates, and the fourth reaches the end and
    // gives a stop in place of an update.
    Frames(4, 0.1f);
    ASSERT_EQ(events.size(), 5u);  // start, three updates, stop
    EXPECT_EQ(events[3].what, "update");
    // Index 3 is the last update, after the start at 0 and two earlier updates.
    EXPECT_NEAR(events[3].voice.time, 0.3, 1e-5);
    EXPECT_EQ(events[4].what, "stop");
}

TEST_F(Toolkit, OpenFromContentLoadsTheShippedCatalogueAndABadOneLogsAnError) {
    Paths::SetContent(ARBOOK_CONTENT_DIR);
    EXPECT_TRUE(AudioToolkit::OpenFromContent());
    EXPECT_FLOAT_EQ(AudioToolkit::FirstClipLength("Vortex"), 4.4f);

    TempDir dir;
    Paths::SetContent(dir.path());
    // The shipped catalogue's text was read as an asset just above. Without this the second open
    // could be served from the cache and not notice the empty folder.
    AssetDatabase::ClearCache();
    EXPECT_FALSE(AudioToolkit::OpenFromContent());
    // A failed load still leaves a working toolkit, so later calls act as they do for unknown
    // items and not as they do when it is closed.
    EXPECT_TRUE(AudioToolkit::DoesInstanceExist());  // open, with nothing in it
    EXPECT_EQ(Log::Count(LogLevel::Error, "Audio catalogue not loaded: ", true), 1);
    // The content path is shared with the tests that follow, and the temporary folder goes away
    // when this one ends.
    Paths::SetContent(ARBOOK_CONTENT_DIR);
}
