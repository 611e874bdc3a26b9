// The real media backends: FFmpeg decoding a 1280x720 clip into a video texture, and OpenAL Soft's
// loopback device mixing 32 voices.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/openal_output.h"
#include "platform/core/paths.h"
#include "platform/render/external_texture.h"
#include "platform/video/ffmpeg_clip.h"

using namespace arbook;

namespace {

// Measures decoding and mixing on media the program makes itself, in a scratch folder named after
// the process. Clip720p encodes its clip once and returns the existing file on later calls, which
// keeps repeated runs of the benchmark function cheap. BM_MixVoices writes a tone, points the
// content path at the scratch folder while it runs and sets the path back at the end. The folder
// is removed in main, after the last benchmark has finished with it.
std::filesystem::path Scratch() {
    auto dir = std::filesystem::temp_directory_path() / ("arbook-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "audio");
    return dir;
}

// A 2 s, 30 fps, 1280x720 clip of moving gradients (something for the encoder and decoder to work on).
std::filesystem::path Clip720p() {
    auto file = Scratch() / "clip720.mp4";
    if (std::filesystem::exists(file)) return file;
    FfmpegClipWriter writer;
    std::string error;
    if (!writer.Open(file, 1280, 720, 30, error)) return {};
    for (int i = 0; i < 60; ++i) {
        // Allocated anew for each frame because the move below gives the storage away.
        std::vector<std::uint8_t> px(1280 * 720 * 4);
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                auto* p = &px[(static_cast<std::size_t>(y) * 1280 + x) * 4];
                // The cast wraps at 256, so the ramp repeats every 256 pixels and shifts by 4 a
                // frame: x = 250 in frame 3 gives 262, stored as 6.
                p[0] = static_cast<std::uint8_t>(x + i * 4);
                p[1] = static_cast<std::uint8_t>(y + i * 2);
                p[2] = static_cast<std::uint8_t>((x ^ y) + i);
                p[3] = 255;
            }
        writer.Write(*PixelBuffer::Make(1280, 720, PixelFormat::RGBA8, RowOrder::TopDown, std::move(px)), error);
    }
    writer.Close(error);
    return file;
}

// One frame decoded, converted to RGBA and handed to the texture the player draws with.
void BM_Decode720pFrameToTexture(benchmark::State& state) {
    auto file = Clip720p();
    FfmpegClipReader reader;
    std::string error;
    if (file.empty() || !reader.Open(file, error)) {
        state.SkipWithError(("no 720p clip: " + error).c_str());
        return;
    }
    auto texture = ExternalTexture::New("bench");
    SharedPixels pixels;
    double t = 0;
    for (auto _ : state) {
        // False is expected once the 60 frames are used up. The rewind is left out of the time,
        // but the decode after it is counted, so each pass still accounts for one frame.
        if (!reader.Next(pixels, t, error)) {
            state.PauseTiming();
            reader.Rewind(error);
            state.ResumeTiming();
            reader.Next(pixels, t, error);
        }
        texture->SetPixels(pixels);
        benchmark::DoNotOptimize(texture->pixels());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Decode720pFrameToTexture)->Unit(benchmark::kMillisecond);

// One buffer of 1024 stereo frames (21 ms at 48 kHz) mixed from `range(0)` sounding voices, half of them
// positional.
void BM_MixVoices(benchmark::State& state) {
    auto dir = Scratch();
    {
        SF_INFO info{};
        info.samplerate = 44100;
        // OpenAL positions only single-channel sounds, and half of the voices below are
        // positional.
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((dir / "audio/tone.wav").c_str(), SFM_WRITE, &info);
        // 88,200 samples, two seconds at 44,100 Hz, to agree with the length given to each voice.
        std::vector<float> s(44100 * 2);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * static_cast<float>(std::sin(i * 0.05));
        sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
        sf_close(f);
    }
    Paths::SetContent(dir);
    std::string error;
    auto out = OpenAlOutput::Open(OpenAlOutput::Device::Loopback, error);
    if (!out) {
        state.SkipWithError(("no OpenAL loopback device: " + error).c_str());
        return;
    }
    const int voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) {
        AudioVoice v;
        v.id = static_cast<std::uint64_t>(i + 1);
        v.file = "audio/tone.wav";
        v.length = 2;
        v.loop = true;
        // Gives each voice its own playback rate, from 0.5 for the first to 2.05 for the 32nd.
        v.pitch = 0.5f + 0.05f * static_cast<float>(i);
        v.positional = i % 2 == 1;
        v.position = Vec3(static_cast<float>(i % 5) - 2, 0, -2);
        out->VoiceStarted(v);
    }
    // Render is asked for 1024 frames, and each holds a left and a right sample, hence 2048
    // floats.
    std::vector<float> buffer(1024 * 2);
    for (auto _ : state) {
        out->Render(buffer.data(), 1024);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Read while the output still exists; a figure below the requested voice count means the time
    // covers fewer sounds.
    state.counters["playing"] = out->PlayingSources();
    out.reset();
    Paths::SetContent(ARBOOK_CONTENT_DIR);
}
BENCHMARK(BM_MixVoices)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(Scratch());
    return 0;
}
