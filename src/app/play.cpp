#include "app/play.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "accounts/cloud_calls.h"
#include "app/desktop_controls.h"
#include "app/host.h"
#include "app/play_script.h"
#include "app/platform_set.h"
#include "app/play_start.h"
#include "app/registration.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"
#include "platform/core/json_lines.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/scene_data.h"
#include "platform/core/write_failures.h"
#include "vr/xr_helper.h"
#include "platform/render/png_codec.h"
#include "platform/render/screenshots.h"
#include "platform/video/screen_recorder.h"

namespace arbook::app {
namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "arbook play: %s\n", message.c_str());
    return 2;
}

// The scene the app starts in: content/app.json {"startScene": "..."}; a broken app.json is said.
std::string StartScene(const std::filesystem::path& content) {
    std::error_code ec;
    if (!std::filesystem::exists(content / "app.json", ec)) return "";
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(content / "app.json", j, error)) {
        std::fprintf(stderr, "arbook play: %s\n", error.c_str());
        return "";
    }
    if (!j.is_object() || !j.contains("startScene") || !j["startScene"].is_string()) return "";
    return j["startScene"].get<std::string>();
}

// The audio toolkit's sounds that play at the end (a fading one too): they belong to no scene object, and
// stopping or fading one logs nothing, so the dump is where they show.
nlohmann::json DumpSounds() {
    nlohmann::json sounds = nlohmann::json::array();
    for (const AudioVoice& v : AudioMixer::Get().voices())
        if (!v.item.empty())
            sounds.push_back({{"item", v.item}, {"gain", v.Gain()}, {"time", v.time}, {"loop", v.loop},
                              {"fading", v.fading}});
    return sounds;
}

bool WriteDump(const std::string& path) {
    Engine& e = Engine::Get();
    nlohmann::json persistent = nlohmann::json::array();
    for (const auto& r : e.PersistentScene().roots())
        if (r->IsAlive()) persistent.push_back(SceneData::DumpObject(*r, /*withState=*/true));
    nlohmann::json out{{"time", Time::time},
                       {"frames", Time::frameCount},
                       {"active", SceneData::DumpScene(e.ActiveScene(), /*withState=*/true)},
                       {"persistent", persistent},
                       {"sounds", DumpSounds()}};
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << out.dump(2) << "\n";
    return static_cast<bool>(f);
}

}  // namespace

// What the window itself showed last, as a picture (to compare with the screen's).
static void WriteWindowShot(const PlatformWindow& window, const std::filesystem::path& file) {
    std::vector<Color32> pixels;
    int w = 0, h = 0;
    if (!window.ShownFrame(pixels, w, h)) {
        Log::Error("Shot \"window\" not written: the window kept no frame");
        return;
    }
    std::string error, cause;
    if (Screenshots::WritePicture(file, w, h, std::move(pixels), error, &cause))
        Log::Info("Shot \"window\" written: " + file.string());
    else
        Screenshots::ReportFailure("window", error, cause);
}

// The script, read before anything else runs: its start fills in what the command line left open, and a script
// that names accounts gets them, in a fresh data folder when no --data is given (removed with `fresh` at the end).
// Exit code 0 or 2 (with the reason).
static int StartFromScript(PlayOptions& o, PlayScript& script, std::unique_ptr<FreshDataFolder>& fresh) {
    if (o.script.empty()) return 0;
    std::string error;
    if (!script.Load(o.script, error)) return Fail(error);
    ApplyStart(script.start, o);
    if (script.start.accounts.empty()) return 0;
    if (o.data.empty()) {
        fresh = FreshDataFolder::Make(error);
        if (!fresh) return Fail(error);
        o.data = fresh->path().string();
        Log::Info("Script: a fresh data folder for its accounts, removed at the end: " + o.data);
    }
    Paths::SetData(o.data);
    if (!MakeAccounts(script.start.accounts, error)) return Fail(error);
    return 0;
}

struct PlayRun {
    PlayOptions o;
    PlayScript script;
    std::unique_ptr<FreshDataFolder> freshData;
    DesktopControls controls;
    // The platform outlives the host that runs on its window.
    std::unique_ptr<PlatformSet> platform;
    std::unique_ptr<Host> host;
};

int StartPlay(const PlayOptions& given, PlayRunPtr& run) {
    run.reset(new PlayRun);
    std::error_code ec;
    if (!std::filesystem::is_directory(given.content, ec)) return Fail("no content folder \"" + given.content + "\"");
    Paths::SetContent(given.content);
    Log::SetEcho(!given.quiet);
    Log::SetStamp(given.stamp);
    RegisterAllTypes();
    PlayOptions& o = run->o;
    o = given;
    PlayScript& script = run->script;
    if (int rc = StartFromScript(o, script, run->freshData); rc != 0) return rc;
    // Written so that NaN fails every check.
    if (!(o.dt > 0 && o.dt <= 1)) return Fail("--dt must be in (0, 1] seconds");
    if (!(o.fps >= 0 && o.fps <= 1000)) return Fail("--fps must be in [0, 1000] frames per second");
    const bool framesGiven = o.framesGiven || o.frames != -1;
    const bool secondsGiven = o.secondsGiven || o.seconds != -1;
    if (framesGiven && (o.frames < 0 || o.frames > kMaxPlayFrames))
        return Fail("--frames must be a whole number from 0 to " + std::to_string(kMaxPlayFrames));
    if (secondsGiven && !(o.seconds >= 0 && o.seconds <= kMaxPlaySeconds))
        return Fail("--seconds must be from 0 to " + std::to_string(static_cast<int>(kMaxPlaySeconds)));
    if (framesGiven && secondsGiven) return Fail("give --frames or --seconds, not both");
    if (given.headless && given.realtime) return Fail("give --headless or --realtime, not both");
    if (!framesGiven && static_cast<double>(secondsGiven ? o.seconds : 10.0f) / o.dt > kMaxPlayFrames)
        return Fail("--seconds at this --dt is more than " + std::to_string(kMaxPlayFrames) + " frames");
    if (!o.mode.empty()) {
        ViewingMode mode;
        if (!XRHelper::ParseViewingMode(o.mode, mode))
            return Fail("--mode must be fullscreen, headset or mixed, not \"" + o.mode + "\"");
        XRHelper::SetViewingMode(mode);
    }
    AudioToolkit::OpenFromContent();

    std::string scene = o.scene.empty() ? StartScene(o.content) : o.scene;
    if (scene.empty()) return Fail("no --scene given and the content names no \"startScene\" in app.json");
    Engine& engine = Engine::Get();
    if (!engine.SceneExists(scene)) return Fail("unknown scene \"" + scene + "\"");
    // One platform for the whole run, from what the run asks of it.
    PlatformOptions po;
    po.realTime = !o.headless;
    po.pictures = !o.shots.empty() || !o.record.empty();
    po.windowPicture = !o.shots.empty();  // window.png beside last.png
    po.camera = o.camera;
    po.calibration = o.calibration;
    po.content = o.content;
    po.data = o.data;
    run->platform = BuildPlatform(po);
    PlatformSet* platform = run->platform.get();
    // Pictures are asked for by --shots or --record: the error names the one given.
    const std::string picturesFlag = o.shots.empty() ? "--record: " : "--shots: ";
    if (!platform->Ok())
        return Fail((platform->FailedPart() == PlatformPart::Pictures ? picturesFlag : "") + platform->Error());
    if (po.pictures) {
        if (!platform->ReadsPixels()) return Fail(picturesFlag + "this platform cannot read back what it draws");
        std::string error;
        if (!o.shots.empty() && !Screenshots::Start(o.shots, o.shotEvery, error)) return Fail("--shots: " + error);
        if (!o.record.empty() && !ScreenRecorder::Start(o.record, error)) return Fail("--record: " + error);
    }
    platform->Install();
    HostOptions ho;
    ho.mode = o.headless ? HostMode::Headless : HostMode::RealTime;
    ho.dt = o.dt;
    ho.frames = o.frames;
    ho.seconds = o.seconds >= 0 ? o.seconds : 10.0f;
    ho.targetFps = o.fps;
    run->host = std::make_unique<Host>(ho, platform->Window());
    run->host->SetBeforeFrame([&script](float gameTime) { script.RunDue(gameTime); });
    run->host->SetEventFilter([&controls = run->controls](const WindowEvent& e) { return controls.Handle(e); });

    if (!engine.LoadSceneNow(scene)) return Fail("scene \"" + scene + "\" did not load (see the log)");
    return -1;
}

int FinishPlay(PlayRun& run) {
    const PlayOptions& o = run.o;
    PlayScript& script = run.script;
    PlatformSet* platform = run.platform.get();
    // The dump is the state after exactly the frames asked for: actions due later were not used.
    if (Screenshots::active()) {
        std::string error, cause;
        if (!Screenshots::WriteScreen(std::filesystem::path(o.shots) / "last.png", error, &cause))
            Screenshots::ReportFailure("last", error, cause);
        // The window's own picture is of a real-time run's window: a headless run that draws into a page's
        // canvas (the browser's) shows its frames there but keeps none of them.
        if (!o.headless && platform->HasWindow())
            WriteWindowShot(platform->Window(), std::filesystem::path(o.shots) / "window.png");
        Screenshots::Stop();
    }
    if (!o.record.empty()) {
        std::string error;
        (void)ScreenRecorder::Stop(error);  // a failure is in the log already, and counted
    }
    if (script.Remaining() > 0)
        Log::Warning("Script: " + std::to_string(script.Remaining()) + " action(s) after the end of the run were not used");
    bool dumped = o.dump.empty() || WriteDump(o.dump);
    // A step completed in the last frames must still reach the store, its overall progress too.
    AccountCloudCalls::FinishPending();
    // Cloud workers, the tracker's worker, the sound device and the renderer's driver stop before the process's
    // statics go.
    platform->Shutdown();
    if (!dumped) return Fail("cannot write the dump \"" + o.dump + "\"");
    if (int failed = WriteFailures::Count(); failed > 0) {
        std::fprintf(stderr, "arbook play: %d write(s) could not be made (see the errors above)\n", failed);
        return 1;
    }
    return 0;
}

void PlayRunDeleter::operator()(PlayRun* run) const { delete run; }

bool PlayFrame(PlayRun& run) {
    if (run.host->options().mode == HostMode::Headless) {
        run.host->Run();  // fixed steps, all at once
        return false;
    }
    return run.host->Frame();
}

int RunPlay(const PlayOptions& options) {
    PlayRunPtr run;
    if (int rc = StartPlay(options, run); rc >= 0) return rc;
    run->host->Run();
    return FinishPlay(*run);
}

}  // namespace arbook::app
