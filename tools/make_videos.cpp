// Writes the app's short video clips into content/video/ with the FFmpeg encoder, and their sidecars.
//   make_videos [content-dir]
// Each clip is a simple animated picture (content/video/README.md says what each stands for): a sky
// colour that drifts, a ball that moves across and a bar that counts the seconds, so a person watching
// can see it play, loop and stop. Small on purpose (640x360, a few seconds).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/video/ffmpeg_clip.h"

using namespace arbook;

namespace {

struct Rgb {
    double r, g, b;
};

struct Clip {
    std::string name;
    double seconds;
    int fps;
    Rgb top, bottom, ball;
    std::string meaning;
    int width = 640, height = 360;  // 360-degree clips are twice as wide as high
};

SharedPixels Picture(const Clip& c, int w, int h, int index) {
    const double t = static_cast<double>(index) / c.fps;
    const double phase = t / c.seconds;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    const double bx = w * (0.1 + 0.8 * phase), by = h * (0.5 + 0.25 * std::sin(phase * 6.2832 * 2));
    const double radius = h * 0.12;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double k = static_cast<double>(y) / (h - 1);
            double drift = 0.15 * std::sin(phase * 6.2832 + x * 0.01);
            Rgb col{c.top.r * (1 - k) + c.bottom.r * k + drift * 60, c.top.g * (1 - k) + c.bottom.g * k,
                    c.top.b * (1 - k) + c.bottom.b * k - drift * 60};
            double dx = x - bx, dy = y - by;
            if (dx * dx + dy * dy < radius * radius) col = c.ball;
            // A bar along the bottom fills as the clip plays.
            if (y > h - 12 && x < w * phase) col = {255, 255, 255};
            auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(col.r, 0.0, 255.0));
            p[1] = static_cast<std::uint8_t>(std::clamp(col.g, 0.0, 255.0));
            p[2] = static_cast<std::uint8_t>(std::clamp(col.b, 0.0, 255.0));
            p[3] = 255;
        }
    return PixelBuffer::Make(w, h, PixelFormat::RGBA8, RowOrder::TopDown, std::move(px));
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path content = argc > 1 ? argv[1] : "content";
    const std::vector<Clip> clips = {
        {"Sample", 2.0, 25, {40, 90, 200}, {120, 200, 255}, {255, 200, 40},
         "the sample film of the AR video page: a sun crossing a blue sky"},
        {"Instructions", 3.0, 25, {30, 120, 60}, {200, 240, 160}, {230, 60, 60},
         "how to use the app: a red ball bouncing over green hills"},
        {"Lab", 4.0, 25, {235, 235, 245}, {150, 170, 200}, {90, 200, 120},
         "the lab experiment's film: a green drop crossing a bench under a white lab light"},
        {"Savanna360", 5.0, 25, {120, 180, 240}, {210, 180, 90}, {250, 220, 120},
         "a 360-degree savanna: a low sun over golden grass", 720, 360},
        {"Reef360", 3.0, 25, {20, 120, 170}, {10, 40, 90}, {255, 140, 60},
         "a 360-degree reef: an orange fish over deep blue water", 720, 360},
    };
    std::filesystem::create_directories(content / "video");
    for (const auto& c : clips) {
        const int w = c.width, h = c.height;
        FfmpegClipWriter writer;
        std::string error;
        auto file = content / "video" / (c.name + ".mp4");
        if (!writer.Open(file, w, h, c.fps, error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        const int frames = static_cast<int>(std::lround(c.seconds * c.fps));
        for (int i = 0; i < frames; ++i)
            if (!writer.Write(*Picture(c, w, h, i), error)) {
                std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
        if (!writer.Close(error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        std::ofstream(content / "video" / (c.name + ".json"))
            << "{\"format\": 1, \"file\": \"video/" << c.name << ".mp4\", \"length\": " << c.seconds
            << ", \"width\": " << w << ", \"height\": " << h << ", \"frameRate\": " << c.fps << "}\n";
        std::printf("%-14s %d frames (%s) %s\n", (c.name + ".mp4").c_str(), frames, writer.codecName().c_str(),
                    c.meaning.c_str());
    }
    return 0;
}
