// Writes the app's sound files into content/audio/: music, ambience and effects synthesised here, narration
// spoken by espeak-ng (when it is installed; otherwise a soft tone stands in) and padded to its slot.
//   make_sounds [content-dir]
// The table below is the one place the clips are described (content/audio/README.md lists them); each file
// is exactly its length long, since the app takes clip lengths from the files. The output is deterministic
// for a given espeak-ng.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A linear congruential generator: the same seed gives the same sequence on every machine, because
// unsigned overflow wraps modulo 2^32 and serves as the modulus. AddNoise starts a fresh one per
// call, so one burst does not alter the next.
struct Rng {
    std::uint32_t state;
    double Next() {  // 0..1
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, so the lowest 8 are dropped.
        // The remaining 24 bits divided by 2^24 give at least 0 and less than 1.
        return (state >> 8) / 16777216.0;
    }
};

using Samples = std::vector<float>;

// Gain at t seconds into a sound: a straight rise over `attack` times an exponential fall that
// starts at t = 0, not after the rise. `decay` is the time to fall to about 37%, and must not be
// zero: with decay 0.05 the gain is 0.37 at 0.05 s and 0.14 at 0.1 s. An attack of 0 starts at
// full gain.
double Envelope(double t, double attack, double decay) {
    if (t < 0) return 0;
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return a * std::exp(-t / decay);
}

// Mixes a sine with a quieter second harmonic into `s`, adding to what is there so calls can
// overlap. Times are in seconds, and `glide` is the change of pitch in Hz per second. Whatever
// runs past the end of `s` is dropped; `start` must not be negative, since it becomes an unsigned
// index. The harmonic doubles the pitch, so keep freq + glide * t under a quarter of `rate` (4000
// Hz at 16000) or it folds back as a false tone.
void AddTone(Samples& s, int rate, double start, double freq, double length, double gain, double decay,
             double glide = 0) {
    auto from = static_cast<std::size_t>(start * rate);
    auto count = static_cast<std::size_t>(length * rate);
    double phase = 0;
    for (std::size_t i = 0; i < count && from + i < s.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // The phase is summed step by step so that the pitch heard at t is exactly freq + glide *
        // t. Taking the sine of that frequency times t instead would make the glide twice as fast.
        phase += 2 * kPi * (freq + glide * t) / rate;
        double tail = std::min(1.0, (length - t) / 0.02);  // no click at the end
        s[from + i] += static_cast<float>(gain * Envelope(t, 0.005, decay) * tail *
                                          (std::sin(phase) + 0.25 * std::sin(2 * phase)));
    }
}

// Adds white noise run through a one-pole low-pass. `smooth` is the share of the gap to the new
// random value closed per sample: 1 leaves the noise raw, while values near 0 make it duller and
// also quieter, so `gain` has to be judged together with it. Unlike AddTone there is no closing
// ramp; `decay` alone sets how quietly it ends, as in the drum's 0.1 s burst with decay 0.03,
// which is down to about 4%.
void AddNoise(Samples& s, int rate, double start, double length, double gain, double decay, double smooth,
              std::uint32_t seed) {
    Rng rng{seed};
    auto from = static_cast<std::size_t>(start * rate);
    auto count = static_cast<std::size_t>(length * rate);
    double low = 0;
    for (std::size_t i = 0; i < count && from + i < s.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        low += (rng.Next() * 2 - 1 - low) * smooth;
        s[from + i] += static_cast<float>(gain * Envelope(t, 0.01, decay) * low);
    }
}

// A slow tune over a drone; `notes` are semitones from `root`.
void AddTune(Samples& s, int rate, double root, const std::vector<int>& notes, double beat, double gain) {
    // The tune fills whatever length the clip has, repeating `notes` as needed; `notes` must not
    // be empty, because its size is the divisor that picks the note.
    double length = static_cast<double>(s.size()) / rate;
    for (std::size_t i = 0; length > 0; ++i) {
        double start = static_cast<double>(i) * beat;
        if (start >= length) break;
        // Twelve semitones double the frequency: from root 262, note 7 gives about 392 Hz and note
        // 12 gives 524 Hz.
        double f = root * std::pow(2.0, notes[i % notes.size()] / 12.0);
        // Each note lasts one and a half beats and so overlaps the next. Cutting it to the time
        // left lets AddTone's end ramp finish inside the clip; running over would chop the wave
        // off at full level.
        AddTone(s, rate, start, f, std::min(beat * 1.5, length - start), gain, beat * 0.6);
        // The drone lies an octave below the root and is struck again every fourth beat, just as
        // the previous one ends.
        if (i % 4 == 0) AddTone(s, rate, start, root / 2, std::min(beat * 4, length - start), gain * 0.5, beat * 2);
    }
}

// The quick upward glide makes the drop: at pitch 1 it climbs from 900 to 1450 Hz in a quarter of
// a second. `pitch` scales both start and glide, so the shape stays the same.
void Drip(Samples& s, int rate, double start, double pitch) {
    AddTone(s, rate, start, 900 * pitch, 0.25, 0.6, 0.05, 2200 * pitch);
}

// Speech from espeak-ng at its own rate, resampled to `rate`; empty when espeak-ng is missing.
Samples Speak(const std::string& text, int rate) {
    // The process id keeps two runs at the same time from writing to one file.
    std::string tmp = (std::filesystem::temp_directory_path() / ("arbook_speech_" + std::to_string(getpid()) + ".wav")).string();
    std::string cmd = "espeak-ng -v en -s 140 -p 60 -w '" + tmp + "' \"" + text + "\" 2>/dev/null";
    // The shell also returns non-zero when the command does not exist, so a missing and a failing
    // espeak-ng both end in the empty result that AddSpeech replaces with tones.
    if (std::system(cmd.c_str()) != 0) return {};
    // libsndfile wants this zeroed before a file is opened for reading, then fills in the rate,
    // channels and frames used below.
    SF_INFO info{};
    SNDFILE* f = sf_open(tmp.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> raw(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, raw.data(), info.frames);
    sf_close(f);
    std::filesystem::remove(tmp);
    // The duration is kept while the count changes: 22050 frames at 22050 Hz become 16000 samples
    // at 16000 Hz.
    Samples out(static_cast<std::size_t>(static_cast<double>(info.frames) * rate / info.samplerate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Linear interpolation between neighbouring frames. Going from 22050 to 16000 Hz, sample 1
        // falls at source position 1.378, so it takes 62% of frame 1 and 38% of frame 2.
        double src = static_cast<double>(i) * info.samplerate / rate;
        auto a = static_cast<std::size_t>(src);
        double frac = src - static_cast<double>(a);
        // Takes the first channel of the interleaved frames, and silence past the end, which the
        // last sample's right-hand neighbour may reach.
        auto at = [&](std::size_t k) { return k < static_cast<std::size_t>(info.frames) ? raw[k * info.channels] : 0.0f; };
        out[i] = static_cast<float>(at(a) * (1 - frac) + at(a + 1) * frac);
    }
    return out;
}

void AddSpeech(Samples& s, int rate, double start, const std::string& text) {
    Samples speech = Speak(text, rate);
    if (speech.empty()) {  // no speaker installed: a soft two-note call marks the narration
        AddTone(s, rate, start, 440, 0.4, 0.3, 0.3);
        AddTone(s, rate, start + 0.4, 554, 0.4, 0.3, 0.3);
        return;
    }
    auto from = static_cast<std::size_t>(start * rate);
    for (std::size_t i = 0; i < speech.size() && from + i < s.size(); ++i) {
        // Measured to the end of the clip, not of the speech: words that stop more than 0.05 s
        // earlier are left at full level, and the rest of the slot stays silent.
        double left = static_cast<double>(s.size() - from - i) / rate;
        s[from + i] += speech[i] * static_cast<float>(std::min(1.0, left / 0.05));  // fade if cut at the end
    }
}

// One file to make. `make` receives a silent buffer of `length` times `rate` samples and mixes
// into it; the extension of `file` picks the encoding in Write, and `meaning` is only printed.
struct Clip {
    std::string file;
    double length;
    int rate;
    std::string meaning;
    std::function<void(Samples&, int)> make;
};

// File names must differ: main would skip the second of two equal ones as already there, or
// overwrite the first with --all.
std::vector<Clip> Clips() {
    return {
        {"vortex.wav", 4.4, 16000, "the swirl of the AR-to-VR portal opening",
         [](Samples& s, int r) {
             AddNoise(s, r, 0, 4.4, 0.5, 3.0, 0.05, 7);
             AddTone(s, r, 0, 120, 4.4, 0.25, 3.0, 120);
         }},
        {"safari_music.ogg", 96.0, 11025, "the safari world's music (a bright pentatonic loop)",
         [](Samples& s, int r) { AddTune(s, r, 330, {0, 2, 4, 7, 9, 7, 4, 2}, 0.5, 0.18); }},
        {"cave_music.ogg", 84.0, 11025, "the cave world's music (a slow minor loop)",
         [](Samples& s, int r) { AddTune(s, r, 220, {0, 3, 7, 10, 7, 3}, 0.8, 0.18); }},
        {"drip_loop.wav", 6.5, 16000, "water dripping in the cave, looped",
         [](Samples& s, int r) {
             const double at[] = {0.3, 1.4, 2.1, 3.3, 4.0, 5.2, 5.9};
             for (std::size_t i = 0; i < std::size(at); ++i) Drip(s, r, at[i], 0.8 + 0.1 * static_cast<double>(i % 3));
         }},
        {"drip_single_1.wav", 0.6, 16000, "one drop falling from a stalactite", [](Samples& s, int r) { Drip(s, r, 0.02, 1.0); }},
        {"drip_single_2.wav", 0.5, 16000, "a second, higher drop", [](Samples& s, int r) { Drip(s, r, 0.02, 1.3); }},
        {"space_ambience.ogg", 120.0, 11025, "the space world's ambience (a low hum with slow chimes)",
         [](Samples& s, int r) {
             // A decay this long leaves the envelope flat, so the hum holds its level for the full
             // two minutes.
             AddNoise(s, r, 0, 120, 0.15, 1e9, 0.01, 11);
             // 24 chimes 5 s apart fill the 120 s; the last starts at 115 and is over at 119.
             // Their pitches cycle through 660, 770, 880 and 990 Hz.
             for (int i = 0; i < 24; ++i) AddTone(s, r, i * 5.0, 660 + 110 * (i % 4), 4.0, 0.08, 2.0);
         }},
        {"pop.wav", 0.4, 16000, "a model popping out of the page", [](Samples& s, int r) {
             AddTone(s, r, 0, 300, 0.35, 0.7, 0.06, 1800);
             AddNoise(s, r, 0, 0.05, 0.3, 0.02, 0.5, 3);
         }},
        {"13_mars_des.ogg", 48.5, 16000, "narration: Mars", [](Samples& s, int r) {
             AddSpeech(s, r, 0.3,
                       "This is Mars, the red planet. Mars is the fourth planet from the Sun. It looks red because "
                       "its ground is full of rusty dust. Mars has the biggest volcano in the solar system, "
                       "Olympus Mons. A day on Mars is a little longer than a day on Earth. Mars has two small "
                       "moons, Phobos and Deimos. Robots called rovers drive on Mars and send us pictures.");
         }},
        {"4_moon_des.ogg", 41.0, 16000, "narration: the Moon", [](Samples& s, int r) {
             AddSpeech(s, r, 0.3,
                       "This is the Moon. The Moon goes around the Earth once every month. It has no air, so the "
                       "sky there is always black. The round holes on the Moon are craters. They were made by "
                       "rocks from space. Astronauts walked on the Moon more than fifty years ago.");
         }},
        {"whistling_deploy_woosh.wav", 2.2, 16000, "a rocket whooshing into the sky", [](Samples& s, int r) {
             AddNoise(s, r, 0, 2.2, 0.5, 1.0, 0.2, 5);
             AddTone(s, r, 0, 1500, 2.2, 0.2, 1.0, -500);
         }},
        {"item1a.ogg", 12.0, 16000, "the menu's chime when an experiment is chosen (a chime, then quiet)",
         [](Samples& s, int r) {
             AddTone(s, r, 0, 784, 1.5, 0.4, 0.4);
             AddTone(s, r, 0.12, 1047, 1.5, 0.35, 0.5);
         }},
        {"btn.wav", 0.25, 16000, "a button click", [](Samples& s, int r) { AddTone(s, r, 0, 1200, 0.08, 0.6, 0.02); }},
        {"menu_music.ogg", 72.0, 11025, "the menus' music (a light major loop)",
         [](Samples& s, int r) { AddTune(s, r, 262, {0, 4, 7, 12, 7, 4, 5, 9}, 0.6, 0.18); }},
        {"planet_narration.ogg", 3.0, 16000, "narration: \"This is a planet.\"",
         [](Samples& s, int r) { AddSpeech(s, r, 0.1, "This is a planet."); }},
        {"rocket_narration.ogg", 2.0, 16000, "narration: \"A rocket!\"",
         [](Samples& s, int r) { AddSpeech(s, r, 0.1, "A rocket!"); }},
        {"moon_narration.ogg", 2.5, 16000, "narration: \"This is the Moon.\"",
         [](Samples& s, int r) { AddSpeech(s, r, 0.1, "This is the Moon."); }},
        {"drum.wav", 1.5, 16000, "a drum hit (a page's sound button)", [](Samples& s, int r) {
             AddTone(s, r, 0, 90, 1.2, 0.9, 0.25, -30);
             AddNoise(s, r, 0, 0.1, 0.4, 0.03, 0.6, 9);
         }},
        {"bell.wav", 2.0, 16000, "a bell (a page's sound button)", [](Samples& s, int r) {
             AddTone(s, r, 0, 880, 2.0, 0.4, 0.7);
             // Not a whole multiple of 880, which gives the metallic ring; it also dies away
             // sooner than the main tone.
             AddTone(s, r, 0, 2217, 2.0, 0.15, 0.4);
         }},
        {"topography_wind.ogg", 30.0, 11025, "wind over the topography page, looped",
         [](Samples& s, int r) { AddNoise(s, r, 0, 30.0, 0.25, 30.0, 0.3, 3); }},
        {"ding.wav", 0.8, 16000, "a ding on the topography page", [](Samples& s, int r) {
             AddTone(s, r, 0, 1568, 0.8, 0.5, 0.3);
         }},
        {"elephant_call.ogg", 1.5, 16000, "the elephant's trumpet call", [](Samples& s, int r) {
             AddTone(s, r, 0, 420, 1.2, 0.6, 0.3, 180);
             // Start and glide are both twice those above, so this stays exactly an octave over
             // the first tone all the way up.
             AddTone(s, r, 0, 840, 1.2, 0.2, 0.3, 360);
         }},
        {"elephant_narration.ogg", 4.0, 16000, "narration: the elephant",
         [](Samples& s, int r) { AddSpeech(s, r, 0.1, "This is an elephant. It is the biggest animal on land."); }},
        {"lion_roar.ogg", 2.0, 16000, "the lion's roar", [](Samples& s, int r) {
             AddTone(s, r, 0, 110, 1.6, 0.7, 0.5, -40);
             AddNoise(s, r, 0, 1.6, 0.4, 0.2, 0.6, 5);
         }},
        {"lion_narration.ogg", 3.5, 16000, "narration: the lion",
         [](Samples& s, int r) { AddSpeech(s, r, 0.1, "This is a lion. Listen to it roar!"); }},
        {"giraffe_call.ogg", 1.0, 16000, "the giraffe's soft hum", [](Samples& s, int r) {
             AddTone(s, r, 0, 160, 0.8, 0.5, 0.3);
         }},
        {"giraffe_narration.ogg", 3.0, 16000, "narration: the giraffe",
         [](Samples& s, int r) { AddSpeech(s, r, 0.1, "This is a giraffe. Look at its long neck."); }},
        {"earth_ambiance.ogg", 60.0, 11025, "the Earth world's ambience (a calm loop)",
         [](Samples& s, int r) { AddTune(s, r, 196, {0, 7, 12, 7, 4, 7}, 0.4, 0.4); }},
        {"constellation_orion.ogg", 9.0, 16000, "narration: Orion",
         [](Samples& s, int r) { AddSpeech(s, r, 0.1, "This is Orion, the hunter. Find the three stars of his belt."); }},
        {"constellation_big_dipper.ogg", 8.0, 16000, "narration: the Big Dipper",
         [](Samples& s, int r) { AddSpeech(s, r, 0.1, "This is the Big Dipper. It looks like a big spoon."); }},
        {"constellation_cassiopeia.ogg", 7.5, 16000, "narration: Cassiopeia",
         [](Samples& s, int r) { AddSpeech(s, r, 0.1, "This is Cassiopeia. Its stars make a W."); }},
    };
}

// An .ogg name is written as Vorbis, anything else as 16-bit WAV. Samples are expected within
// -1..1, which main's scaling ensures.
bool Write(const std::filesystem::path& path, const Clip& clip, const Samples& s) {
    bool ogg = path.extension() == ".ogg";
    SF_INFO info{};
    info.samplerate = clip.rate;
    info.channels = 1;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::cerr << path << ": " << sf_strerror(nullptr) << "\n";
        return false;
    }
    if (ogg) {
        double quality = 0.0;  // the smallest files; these are quiet tunes and speech
        // Has to come before the first samples are written, as the encoder is set up by then.
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // --all is read only as the second argument, so it needs the content folder named before it.
    std::filesystem::path content = argc > 1 ? argv[1] : "content";
    std::filesystem::path dir = content / "audio";
    std::filesystem::create_directories(dir);
    // Files already there are kept (so a new clip does not rewrite the others); --all makes every one again.
    const bool all = argc > 2 && std::string(argv[2]) == "--all";
    for (const auto& clip : Clips()) {
        // A changed recipe in Clips therefore shows up only after its file is deleted or with
        // --all.
        if (!all && std::filesystem::exists(dir / clip.file)) continue;
        // Rounded, because a product such as 4.4 * 16000 need not be exact in floating point and
        // truncating could lose a sample.
        Samples s(static_cast<std::size_t>(std::llround(clip.length * clip.rate)), 0.0f);
        clip.make(s, clip.rate);
        // Overlapping sounds can add up beyond full scale. Only loud clips are scaled, by one
        // factor for the whole clip: a peak of 1.2 is multiplied by 0.75. Quiet ones keep their
        // level, and a silent one never reaches the division.
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        if (peak > 0.9f)
            for (float& v : s) v *= 0.9f / peak;
        if (!Write(dir / clip.file, clip, s)) return 1;
        std::printf("%-28s %6.2f s  %s\n", clip.file.c_str(), clip.length, clip.meaning.c_str());
    }
    return 0;
}
