#include "targets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "accounts/progress_data.h"
#include "app/play_script.h"
#include "app/registration.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"
#include "platform/audio/audio_catalogue.h"
#include "platform/cloud/outbox.h"
#include "platform/cloud/session_file.h"
#include "platform/cloud/settings.h"
#include "platform/cloud/value_codec.h"
#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefab.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_data.h"
#include "platform/render/material.h"
#include "platform/render/model.h"
#include "platform/render/texture.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/tracker/page_pose.h"
#include "platform/tracker/synthetic_camera.h"
#include "platform/tracker/tracker_data.h"
#include "platform/video/video_clip.h"

namespace arbook::fuzz {
namespace {

namespace fs = std::filesystem;

// The length is passed explicitly, so zero bytes inside the input are kept and no terminator is
// needed.
std::string Text(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A finding: the process stops here so that libFuzzer (or the regression test) reports the input.
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// One scratch folder for the process: a content and a data folder the file-based targets write into.
const fs::path& Scratch() {
    // The process id in the name keeps fuzzers running side by side from overwriting each other's
    // files.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("arbook-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d / "content" / "materials");
        fs::create_directories(d / "content" / "cloud");
        fs::create_directories(d / "data");
        return d;
    }();
    return dir;
}

// Binary mode writes the bytes unchanged and trunc drops the previous input. The stream closes on
// return, so a loader called next reads the whole text.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

// Every type and loader registered once; the real content for templates and assets the seeds name.
void Setup() {
    static const bool done = [] {
        Log::SetEcho(false);
        app::RegisterAllTypes();
        return true;
    }();
    (void)done;
    // Set on every call, outside the once-only block, because Descriptions and Materials point the
    // content path at the scratch folder and the next input must start from the real one.
    Paths::SetContent(ARBOOK_CONTENT_DIR);
    Paths::SetData(Scratch() / "data");
}

int Scene(const std::uint8_t* data, std::size_t size) {
    Setup();
    BuiltScene built;
    std::string error;
    // A scene that fails to build is an ordinary outcome; only one that builds has to survive the
    // round trip.
    if (SceneData::BuildScene(Text(data, size), "fuzz.json", built, error)) {
        // What loads dumps to a file that loads again, with as many objects.
        nlohmann::json objects = nlohmann::json::array();
        // The dump reads the live objects, so it has to be taken before the tree is released
        // below.
        for (const auto& r : built.roots) objects.push_back(SceneData::DumpObject(*r));
        const std::string dump =
            nlohmann::json{{"format", kSceneFormatVersion}, {"scene", built.name}, {"objects", objects}}.dump();
        SceneData::ReleaseTree(built.roots);
        BuiltScene again;
        std::string why;
        const bool reloaded = SceneData::BuildScene(dump, "dump.json", again, why);
        if (!reloaded) std::fprintf(stderr, "%s\n", why.c_str());
        Check(reloaded, "a scene's dump loads back");
        // Reads the size of built.roots after its release, so it depends on ReleaseTree leaving
        // that vector's length alone. Only root objects are counted: three roots in must give
        // three back, whatever their children.
        Check(again.roots.size() == built.roots.size(), "the dump keeps every root object");
        SceneData::ReleaseTree(again.roots);
    }
    // Outside the if, so a scene that failed halfway is cleared up as well.
    Engine::Reset();
    Log::Clear();
    return 0;
}

int Script(const std::uint8_t* data, std::size_t size) {
    Setup();
    app::PlayScript script;
    std::string error;
    (void)script.Parse(Text(data, size), "fuzz.json", error);
    return 0;
}

int Tracker(const std::uint8_t* data, std::size_t size) {
    Setup();
    std::vector<TargetDefinition> out;
    std::string error;
    (void)ParseTrackerData(Text(data, size), Scratch(), "fuzz.json", out, error);
    return 0;
}

int Progress(const std::uint8_t* data, std::size_t size) {
    Setup();
    if (auto p = ProgressFromJsonText(Text(data, size))) {
        auto again = ProgressFromJsonText(ToJsonText(*p));
        // Checks only that the written text parses, not that both records are equal.
        Check(again.has_value(), "a progress record's text reads back");
    }
    return 0;
}

int ExperimentList(const std::uint8_t* data, std::size_t size) {
    Setup();
    (void)ExperimentListFromJsonText(Text(data, size));
    Log::Clear();
    return 0;
}

// Each kind of description file reads the same bytes.
int Descriptions(const std::uint8_t* data, std::size_t size) {
    Setup();
    const std::string text = Text(data, size);
    std::string error;
    {
        // Each parser gets a fresh object in its own block, destroyed before the next one starts,
        // so a half-filled result can't reach another parser.
        AudioCatalogue c;
        (void)AudioCatalogue::Parse(text, "fuzz.json", c, error);
    }
    {
        TimelineAsset t;
        (void)TimelineAsset::Parse(text, "fuzz.json", t, error);
    }
    {
        AnimationClip a;
        (void)AnimationClip::Parse(text, "fuzz.json", a, error);
    }
    {
        AnimatorController a;
        (void)AnimatorController::Parse(text, "fuzz.json", a, error);
    }
    {
        VideoClip v;
        (void)VideoClip::Parse(text, "fuzz.json", v, error);
    }
    // A template, loaded as a file and placed in a scene.
    Paths::SetContent(Scratch() / "content");
    WriteFile(Scratch() / "content" / "fuzz_template.json", text);
    // The file name is the same for every input, so a template cached under it earlier would hide
    // the new bytes.
    AssetDatabase::ClearCache();
    BuiltScene built;
    // The fixed scene names the prefab just written, which takes the input through template
    // loading and placement.
    if (SceneData::BuildScene(R"({"format": 1, "scene": "T", "objects": [{"prefab": "fuzz_template"}]})", "t.json",
                              built, error))
        SceneData::ReleaseTree(built.roots);
    // Cleared again so that the scratch template doesn't stay cached once Setup restores the real
    // content path.
    AssetDatabase::ClearCache();
    Engine::Reset();
    Log::Clear();
    return 0;
}

int Materials(const std::uint8_t* data, std::size_t size) {
    Setup();
    Paths::SetContent(Scratch() / "content");
    WriteFile(Scratch() / "content" / "materials" / "fuzz.json", Text(data, size));
    AssetDatabase::ClearCache();
    std::string error;
    (void)AssetDatabase::Load<Material>("materials/fuzz", &error);
    AssetDatabase::ClearCache();
    return 0;
}

// Needs no Setup or scratch file: the image is decoded straight from a copy of the bytes in
// memory.
int Png(const std::uint8_t* data, std::size_t size) {
    Texture2D t;
    std::string error;
    (void)t.LoadImage(std::vector<std::uint8_t>(data, data + size), &error);
    return 0;
}

int Settings(const std::uint8_t* data, std::size_t size) {
    WriteFile(Scratch() / "content" / "cloud" / "settings.json", Text(data, size));
    // Both folders are passed in as arguments, so this target works without the global paths that
    // Setup sets.
    auto s = cloud::CloudSettings::Load(Scratch() / "content", Scratch() / "data");
    (void)s.Ok();
    return 0;
}

int Session(const std::uint8_t* data, std::size_t size) {
    const fs::path file = Scratch() / "data" / "session.json";
    WriteFile(file, Text(data, size));
    (void)cloud::LoadSession(file);
    Log::Clear();
    return 0;
}

int PrefsFile(const std::uint8_t* data, std::size_t size) {
    Setup();
    WriteFile(Scratch() / "data" / "prefs.json", Text(data, size));
    Prefs::Reset();
    (void)Prefs::GetString("LastSelectedChild");
    Prefs::Reset();
    Log::Clear();
    return 0;
}

// A glTF model, as a .gltf text or a .glb file of the scratch folder (which names no other file): what
// loads has nodes whose children and meshes exist.
int Gltf(const std::uint8_t* data, std::size_t size) {
    Setup();
    std::string error;
    if (auto model = Model::LoadBytes(std::vector<unsigned char>(data, data + size),
                                      (Scratch() / "content" / "fuzz.gltf").string(), error)) {
        Check(!model->roots.empty(), "a model that loads has a node to show");
        for (const auto& n : model->nodes)
            for (int c : n.children) Check(c >= 0 && c < static_cast<int>(model->nodes.size()), "children exist");
        for (int r : model->roots) Check(r >= 0 && r < static_cast<int>(model->nodes.size()), "roots exist");
    } else {
        Check(!error.empty(), "a model that does not load says why");
    }
    Log::Clear();
    return 0;
}

// The local write queue as a crash, a failing disk or an earlier version may leave it: it loads, and the
// file it leaves (repaired or cut) loads again to the same writes, without another complaint. (A write's
// fields are compared in their display form: a crafted record may hold values no store would take.)
int QueueFile(const std::uint8_t* data, std::size_t size) {
    Setup();
    const fs::path file = Scratch() / "data" / "cloud" / "outbox-fuzz.log";
    fs::create_directories(file.parent_path());
    WriteFile(file, Text(data, size));
    auto writes = [](const cloud::Outbox& box) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < box.Size(); ++i) {
            const cloud::QueuedWrite& w = box.At(i);
            out.push_back(w.writeId + '\n' + w.userId + '\n' + w.collection + '\n' + w.id + '\n' +
                          (w.merge ? "m" : "o") + cloud::EncodeValueForDisplay(cloud::Value(w.fields)));
        }
        return out;
    };
    std::vector<std::string> first;
    {
        cloud::Outbox box(file);
        first = writes(box);
    }
    Check(fs::exists(file) == !first.empty(), "the queue file stays exactly while writes wait in it");
    Log::Clear();
    {
        cloud::Outbox box(file);
        Check(writes(box) == first, "the queue file as left reads back to the same writes");
        Check(Log::Entries().empty(), "the queue file as left reads back without a complaint");
        while (!box.Empty()) box.PopFront();
    }
    Check(!fs::exists(file), "a queue whose writes are all done leaves no file");
    Log::Clear();
    return 0;
}

// A synthetic camera's script, filmed small at its keys' times and between them, and the same bytes as a
// camera calibration file.
int CameraScript(const std::uint8_t* data, std::size_t size) {
    Setup();
    const std::string text = Text(data, size);
    SyntheticScript script;
    std::string error;
    if (SyntheticScript::Parse(text, (Scratch() / "content").string(), script, error)) {
        // Small frames: the fuzzer's time goes to the poses, not to the pixels.
        script.size = cv::Size(std::min(script.size.width, 96), std::min(script.size.height, 72));
        std::map<std::string, SyntheticCamera::PagePicture> pages;
        cv::Mat picture(48, 34, CV_8UC3);
        cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
        std::vector<double> times{0};
        for (const auto& p : script.pages) {
            pages[p.target] = {picture, cv::Size2f(0.21f, 0.297f)};
            for (std::size_t k = 0; k < p.keys.size() && times.size() < 16; ++k) {
                times.push_back(p.keys[k].at);
                if (k + 1 < p.keys.size()) times.push_back((p.keys[k].at + p.keys[k + 1].at) / 2);
            }
        }
        SyntheticCamera camera(script, pages);
        for (std::size_t i = 0; i < times.size(); ++i) {
            std::vector<SyntheticTruth> truth;
            const cv::Mat frame = camera.Render(times[i], i, &truth);
            Check(frame.size() == script.size, "a frame has the script's size");
        }
    }
    const fs::path file = Scratch() / "data" / "camera.json";
    WriteFile(file, text);
    CameraCalibration calibration;
    if (LoadCameraCalibration(file.string(), calibration, error))
        Check(calibration.size.width >= 1 && calibration.size.height >= 1, "a calibration has a frame size");
    return 0;
}

}  // namespace

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"scene", {"scenes"}, Scene},
        {"script", {"scripts"}, Script},
        {"tracker", {"streaming/tracker"}, Tracker},
        {"progress", {}, Progress},
        {"experiments", {"resources/ExperimentList.json"}, ExperimentList},
        {"descriptions", {"audio", "timelines", "animations", "animators", "video", "prefabs"}, Descriptions},
        {"materials", {"materials", "rendertextures"}, Materials},
        {"png", {"images"}, Png},
        {"settings", {"cloud"}, Settings},
        {"session", {}, Session},
        {"prefs", {}, PrefsFile},
        {"gltf", {"models"}, Gltf},
        {"camera", {"camera"}, CameraScript},
        {"queue", {}, QueueFile},
    };
    return targets;
}

// Compares the text of the names exactly, case included, and returns null for an unknown one,
// which the caller must handle.
const Target* FindTarget(const std::string& name) {
    for (const auto& t : Targets())
        if (name == t.name) return &t;
    return nullptr;
}

}  // namespace arbook::fuzz
