/*
 * Turns unevenly timed drawn frames into a video of constant rate. Start only notes the target
 * path; the first RenderStep after it opens the writer, because the video's size comes from the
 * screen. Each later step adds its game time to a debt that is paid in frames of 1/kFps seconds.
 * The one State behind S() holds everything, so the service itself has no fields. After a failure
 * the steps do nothing, and Stop has to be called before a new Start.
 */
#include "platform/video/screen_recorder.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_service.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/write_failures.h"
#include "platform/render/rendering.h"
#include "platform/video/ffmpeg_clip.h"

namespace arbook {
namespace {

struct State {
    std::filesystem::path file;
    std::unique_ptr<FfmpegClipWriter> writer;
    bool on = false;
    bool failed = false;
    int width = 0, height = 0;  // the video's size, fixed by the first frame
    double lastTime = -1;       // game time of the last frame seen
    double videoTime = 0;       // seconds of video written
    double pending = 0;         // game time not yet covered by a written frame
};

State& S() {
    static State s;
    return s;
}

// Clears the lowest bit, since the writer takes even sides: 853 becomes 852, while 1 becomes 0 and
// is raised to 2.
int Even(int v) { return std::max(2, v & ~1); }

// The screen's pixels (rows from the bottom) scaled to the video's size, rows from the top.
SharedPixels Frame(const std::vector<Color32>& screen, int sw, int sh, int w, int h) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Nearest-pixel lookup with the rows flipped: from 720 rows to 360, y = 0 reads row 719
        // and y = 1 reads row 717.
        const int sy = sh - 1 - std::min(sh - 1, y * sh / h);
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(sw - 1, x * sw / w);
            const Color32& c = screen[static_cast<std::size_t>(sy) * sw + sx];
            auto* p = &bytes[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    return PixelBuffer::Make(w, h, PixelFormat::RGBA8, RowOrder::TopDown, std::move(bytes));
}

// `on` stays true, so active() still reports a recording; `failed` makes RenderStep return early,
// so a failure is not reported again at every frame.
void Fail(const std::string& why) {
    S().failed = true;
    WriteFailures::Report("Recording: " + why, "Recording \"" + S().file.string() + "\" stopped: " + why);
}

class RecordService : public EngineService {
public:
    void RenderStep() override {
        State& s = S();
        if (!s.on || s.failed) return;
        const double now = Time::time;
        // A new leg (time starting over) goes on from where the video is.
        const double step = s.lastTime < 0 || now < s.lastTime ? Time::deltaTime : now - s.lastTime;
        s.lastTime = now;
        s.pending += step;
        // A step that owes no frame yet skips the pixel readback. At 60 steps a second pending
        // reaches 0.017, 0.033, then 0.05, which writes one frame and keeps 0.01. The 1e-6 absorbs
        // rounding in the sums. Without a writer the step goes on, to open the file.
        if (s.writer && s.pending < 1.0 / ScreenRecorder::kFps - 1e-6) return;
        int sw = 0, sh = 0;
        Rendering::ScreenSize(sw, sh);
        std::vector<Color32> screen;
        if (sw <= 0 || sh <= 0 || !Rendering::Backend().ReadPixels(nullptr, {0, 0, sw, sh}, screen) ||
            screen.size() != static_cast<std::size_t>(sw) * sh) {
            Fail(std::string("the ") + Rendering::Backend().Name() + " backend has no screen pixels");
            return;
        }
        std::string error;
        if (!s.writer) {
            // A 1920 x 1080 screen gives 960 x 540. Later frames are scaled to this size even if
            // the screen changes.
            const int scale = sw > ScreenRecorder::kMaxWidth ? 2 : 1;
            s.width = Even(sw / scale);
            s.height = Even(sh / scale);
            s.writer = std::make_unique<FfmpegClipWriter>();
            if (!s.writer->Open(s.file, s.width, s.height, ScreenRecorder::kFps, error)) {
                s.writer.reset();
                Fail(error);
                return;
            }
            Log::Info("Recording " + std::to_string(s.width) + " x " + std::to_string(s.height) + " at " +
                      std::to_string(ScreenRecorder::kFps) + " fps (" + s.writer->codecName() + ") into " +
                      s.file.string());
            // Replaces what the first step added, so the loop below writes the opening picture
            // exactly once.
            s.pending = 1.0 / ScreenRecorder::kFps;  // the first picture now
        }
        auto frame = Frame(screen, sw, sh, s.width, s.height);
        // A 0.1 s step starting from zero owes 2.5 frames: the same picture is written twice and
        // 0.02 s is carried over.
        while (s.pending >= 1.0 / ScreenRecorder::kFps - 1e-6) {
            if (!s.writer->Write(*frame, error)) {
                Fail(error);
                return;
            }
            s.pending -= 1.0 / ScreenRecorder::kFps;
            s.videoTime += 1.0 / ScreenRecorder::kFps;
        }
    }
};

}  // namespace

bool ScreenRecorder::Start(const std::filesystem::path& file, std::string& error) {
    if (S().on) {
        error = "a recording is already running into " + S().file.string();
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (file.extension() != ".mp4") {
        error = "a recording is an .mp4 file, not \"" + file.string() + "\"";
        return false;
    }
    S() = State{};
    S().file = file;
    S().on = true;
    return true;
}

bool ScreenRecorder::Stop(std::string& error) {
    State& s = S();
    if (!s.on) return true;
    bool ok = !s.failed;
    if (s.failed) error = "the recording failed (see the log)";
    std::string closeError;
    // Counted now because the state, writer included, is replaced at the end.
    const int frames = s.writer ? static_cast<int>(s.writer->framesWritten()) : 0;
    // Close runs before `failed` is tested, so a file whose writing broke midway is still closed;
    // its close error is then dropped, as the first failure was already reported.
    if (s.writer && !s.writer->Close(closeError) && !s.failed) {
        ok = false;
        error = closeError;
        WriteFailures::Report("Recording: " + error, "Recording \"" + s.file.string() + "\" not finished: " + error);
    }
    if (ok)
        Log::Info("Recorded " + std::to_string(frames) + " frames (" + std::to_string(static_cast<int>(std::lround(s.videoTime))) +
                  " s) into " + s.file.string());
    s = State{};
    return ok;
}

bool ScreenRecorder::active() { return S().on; }

int ScreenRecorder::framesWritten() { return S().writer ? static_cast<int>(S().writer->framesWritten()) : 0; }

void ScreenRecorder::Install() {
    // Static, as the engine gets a bare pointer that must stay valid after this returns.
    static RecordService service;
    Engine::Get().AddService(&service, ServiceOrder::kScreenRecording);
}

}  // namespace arbook
