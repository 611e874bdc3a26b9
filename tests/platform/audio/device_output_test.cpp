// The sound device output (OpenAL Soft's loopback mixer, which needs no sound card) and clip lengths
// taken from real sound files.
#include <sndfile.h>

#include <cmath>

#include "audio_fixture.h"
#include "platform/audio/audio_catalogue.h"
#include "platform/audio/openal_output.h"
#include "platform/audio/sound_file.h"

namespace arbook::testing {
namespace {

// A mono 440 Hz tone of `seconds` at 16 kHz.
void WriteTone(const std::filesystem::path& path, double seconds, int format) {
    // The audio folder may not exist yet in the content folder, and sf_open doesn't create
    // folders.
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed ASSERT in a helper returns from the helper alone; the calling set-up goes on.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // 0.5 s gives 8000 samples and 1.25 s gives 20000. Both are whole numbers, so the cast to an
    // integer drops nothing and the lengths can be compared exactly.
    std::vector<float> s(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * static_cast<float>(std::sin(i * 2 * M_PI * 440 / 16000));
    // Takes a count of frames, which equals the count of samples because the tone has one channel.
    sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
}

// Works on real sound files in a content folder of its own. Unlike the shared audio fixture it
// opens no toolkit and no catalogue, so each test decides what is listed and which output the
// mixer has.
class DeviceAudioTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ResetAudioStatics();
        RegisterAudioTypes(Registry::Get());
        WriteTone(content.path() / "audio/tone.wav", 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        WriteTone(content.path() / "audio/tone.ogg", 1.25, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    }
    void TearDown() override {
        ResetAudioStatics();
        ContentTest::TearDown();
    }
};

TEST_F(DeviceAudioTest, SoundFilesGiveTheirLengthsAndRefuseWhatIsNotSound) {
    SoundFileInfo info;
    std::string error;
    ASSERT_TRUE(ProbeSoundFile(content.path() / "audio/tone.wav", info, error)) << error;
    // 8000 samples at 16 kHz.
    EXPECT_DOUBLE_EQ(info.length, 0.5);
    EXPECT_EQ(info.channels, 1);
    ASSERT_TRUE(ProbeSoundFile(content.path() / "audio/tone.ogg", info, error)) << error;
    EXPECT_DOUBLE_EQ(info.length, 1.25);
    SoundData data;
    ASSERT_TRUE(ReadSoundFile(content.path() / "audio/tone.ogg", data, error)) << error;
    // 1.25 s at 16 kHz: decoding the Vorbis file gives back as many samples as were written, with
    // no padding at the end.
    EXPECT_EQ(data.samples.size(), 20000u);

    // Starts with the four letters of a WAV file but holds no valid header, so recognising the
    // first bytes isn't enough.
    Write("audio/broken.wav", "RIFF but not a sound");
    EXPECT_FALSE(ProbeSoundFile(content.path() / "audio/broken.wav", info, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_FALSE(ReadSoundFile(content.path() / "audio/missing.ogg", data, error));
}

TEST_F(DeviceAudioTest, CatalogueLengthsComeFromTheFilesAndADisagreementIsAWarning) {
    Write("audio/catalogue.json", R"({"format": 1, "items": [
      {"name": "Tone", "clips": [{"file": "audio/tone.wav"}]},
      {"name": "Wrong", "clips": [{"file": "audio/tone.ogg", "length": 3}]},
      {"name": "Close", "clips": [{"file": "audio/tone.ogg", "length": 1.26}]},
      {"name": "Gone", "clips": [{"file": "audio/gone.wav", "length": 2}]}]})");
    AudioCatalogue catalogue;
    std::string error;
    ASSERT_TRUE(AudioCatalogue::LoadFromContent(catalogue, error)) << error;
    // No length in the catalogue, so the file's own is used.
    EXPECT_FLOAT_EQ(catalogue.Find("Tone")->clips[0].length, 0.5f);
    // The file wins over the catalogue's 3 s, and the difference is large enough for a warning.
    EXPECT_FLOAT_EQ(catalogue.Find("Wrong")->clips[0].length, 1.25f);
    // 1.26 s against 1.25 s is a difference of 0.01 s. The file's length is still used, but so
    // small a rounding gives no warning.
    EXPECT_FLOAT_EQ(catalogue.Find("Close")->clips[0].length, 1.25f);
    EXPECT_FLOAT_EQ(catalogue.Find("Gone")->clips[0].length, 2.0f);  // no file: the catalogue's word stands
    EXPECT_EQ(Log::Count(LogLevel::Warning,
                         "Audio clip \"audio/tone.ogg\" of \"Wrong\": the catalogue says 3 s, the file is 1.25 s long; "
                         "using the file's length"),
              1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Audio clip \"audio/tone.ogg\" of \"Close\"", true), 0);
    // The missing file is a warning and not an error: the catalogue still loads, with the other
    // items usable.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Audio clip \"audio/gone.wav\" of \"Gone\" cannot be read: cannot open", true), 1);
}

TEST_F(DeviceAudioTest, LoopbackDeviceMixesVoicesInGameTime) {
    std::string error;
    auto device = OpenAlOutput::Open(OpenAlOutput::Device::Loopback, error);
    // Without the loopback device there is nothing to test, so the test is skipped and not failed.
    if (!device) GTEST_SKIP() << "OpenAL Soft loopback device unavailable: " << error;
    // Taken before the move below: the mixer owns the output from then on, and this plain pointer
    // is good for as long as the mixer keeps it.
    OpenAlOutput* out = device.get();
    AudioMixer::Get().SetOutput(std::move(device));
    AudioVoice tone;
    tone.file = "audio/tone.wav";
    tone.length = 0.5;
    AudioMixer::Get().Start(tone);
    // A copy of the tone's settings that becomes a voice of its own. With volume 0 it can't add to
    // the peak, so what is measured is the tone alone.
    AudioVoice quiet = tone;
    quiet.volume = 0;
    quiet.file = "audio/tone.ogg";
    quiet.length = 1.25;
    AudioMixer::Get().Start(quiet);
    EXPECT_EQ(out->PlayingSources(), 2);
    Frames(1, 0.1f);
    Frames(1, 0.1f);
    // 0.2 s into the 0.5 s tone, which was written at half of full scale, so a peak above 0.1
    // shows that sound really comes out.
    EXPECT_GT(out->lastPeak(), 0.1f);
    // The mixer, not the device, ends the voice: after 0.5 s of game time the tone is gone.
    Frames(5, 0.1f);
    // 0.7 s have passed: beyond the tone's 0.5 s but within the quiet voice's 1.25 s.
    EXPECT_EQ(AudioMixer::Get().voices().size(), 1u);
    EXPECT_EQ(out->PlayingSources(), 1);
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(out->lastPeak(), 0.0f);  // the quiet voice still plays, at gain 0
    // A clip that cannot be read stays silent and is reported once.
    AudioVoice missing = tone;
    // Two voices of the same unreadable file: the output remembers the failure, so the log doesn't
    // fill up with one warning per start.
    missing.file = "audio/none.wav";
    AudioMixer::Get().Start(missing);
    AudioMixer::Get().Start(missing);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Audio clip \"audio/none.wav\" cannot be played: cannot open", true), 1);
    AudioMixer::Get().Clear();
    // Clearing the mixer must reach the device too, or its sources would go on playing with no
    // voice behind them.
    EXPECT_EQ(out->PlayingSources(), 0);
}

TEST(ContentAudio, EveryCatalogueClipIsARealFileOfItsLength) {
    // A plain TEST has no fixture to empty the log, and warnings left by earlier tests would spoil
    // the count of 0 below.
    Log::Clear();
    RegisterCoreTypes(Registry::Get());  // the catalogue is read as a text asset
    Paths::SetContent(ARBOOK_CONTENT_DIR);
    AudioCatalogue catalogue;
    std::string error;
    ASSERT_TRUE(AudioCatalogue::LoadFromContent(catalogue, error)) << error;
    // Loading warns when a clip can't be read or its stated length is clearly off, so a count of 0
    // covers both for the whole shipped catalogue.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Audio clip", true), 0);
    for (const auto& item : catalogue.items())
        for (const auto& clip : item.clips) EXPECT_GT(clip.length, 0) << clip.file;
    EXPECT_FLOAT_EQ(catalogue.Find("Vortex")->clips[0].length, 4.4f);
}

}  // namespace
}  // namespace arbook::testing
