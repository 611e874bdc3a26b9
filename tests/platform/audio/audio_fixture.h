/*
 * Gives audio tests an engine with the toolkit open on four known items, and an output that logs
 * what the mixer tells it. Set-up clears the audio statics, registers the types, parses the
 * catalogue text and hands it to the toolkit, in that order. Tests then start sounds and step
 * frames, with clip lengths taken from the text. Teardown clears the audio statics before the
 * engine is taken down.
 */
#pragma once
// An engine with the audio folder registered and the toolkit open on a small catalogue.
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/audio/register_types.h"
#include "support/engine_fixture.h"

namespace arbook::testing {

// The output a real device would be: records what it is told.
class RecordingOutput : public AudioOutput {
public:
    struct Event {
        std::string what;  // "start", "update", "stop"
        // A copy made at the moment of the call, so a later change to the voice doesn't alter
        // earlier events.
        AudioVoice voice;
    };
    // Borrowed from the test, which must keep the vector alive for as long as this output can be
    // called.
    std::vector<Event>* events;
    explicit RecordingOutput(std::vector<Event>* sink) : events(sink) {}
    void VoiceStarted(const AudioVoice& v) override { events->push_back({"start", v}); }
    void VoiceUpdated(const AudioVoice& v) override { events->push_back({"update", v}); }
    void VoiceStopped(const AudioVoice& v) override { events->push_back({"stop", v}); }
};

inline const char* kTestCatalogue = R"({
  "format": 1,
  "items": [
    {"name": "Pop", "clips": [{"file": "audio/pop.wav", "length": 0.4}]},
    {"name": "Narration", "clips": [{"file": "audio/narration.ogg", "length": 2.0}], "volume": 0.8},
    {"name": "Music", "clips": [{"file": "audio/music.ogg", "length": 1.0}], "loop": true},
    {"name": "Drip", "clips": [{"file": "audio/drip1.wav", "length": 0.3}, {"file": "audio/drip2.wav", "length": 0.5}]}
  ]
})";

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetAudioStatics();
        RegisterAudioTypes(Registry::Get());
        AudioCatalogue catalogue;
        std::string error;
        ASSERT_TRUE(AudioCatalogue::Parse(kTestCatalogue, "test.json", catalogue, error)) << error;
        AudioToolkit::Open(std::move(catalogue));
    }
    void TearDown() override {
        ResetAudioStatics();
        EngineTest::TearDown();
    }
};

}  // namespace arbook::testing
