/*
 * Writes the screen to PNG files from an engine step placed after the cameras' drawing. Requests
 * only queue a name; the step later takes the queued pictures and then the periodic one, reading
 * pixels back through the current backend. Folder, interval, queue and the record of written files
 * sit in one static state, which Start() turns on and Stop() wipes.
 */
#include "platform/render/screenshots.h"

#include <cstdio>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/script_actions.h"
#include "platform/core/time.h"
#include "platform/render/png_codec.h"
#include "platform/render/rendering.h"

namespace arbook {

namespace {

struct State {
    std::filesystem::path folder;
    int every = 0;
    bool on = false;
    std::vector<std::string> pending;
    std::vector<std::filesystem::path> written;
};

State& S() {
    static State s;
    return s;
}

void Take(const std::string& stem) {
    std::string error;
    auto file = S().folder / (stem + ".png");
    // A failed picture is logged and left out of the written list; the remaining ones are still
    // tried.
    if (Screenshots::WriteScreen(file, error)) {
        S().written.push_back(file);
        Log::Info("Shot \"" + stem + "\" written: " + file.string());
    } else {
        Log::Error("Shot \"" + stem + "\" not written: " + error);
    }
}

class ShotService : public EngineService {
public:
    void RenderStep() override {
        State& s = S();
        if (!s.on) return;
        auto names = std::move(s.pending);
        s.pending.clear();
        for (const auto& n : names) Take(n);
        // Testing every > 0 first also prevents a modulo by zero. With every = 10, frame 20 is
        // written as frame_000020.png and frame 21 is passed over.
        if (s.every > 0 && Time::frameCount % s.every == 0) {
            char stem[32];
            std::snprintf(stem, sizeof stem, "frame_%06d", Time::frameCount);
            Take(stem);
        }
    }
    // Only the queue is dropped; the folder, the interval and the written list outlast an engine
    // reset.
    void Reset() override { S().pending.clear(); }
};

}  // namespace

bool Screenshots::Start(const std::filesystem::path& folder, int every, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The outcome is judged by whether the folder exists, since create_directories also returns
    // false when it was already there.
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "cannot make the folder \"" + folder.string() + "\"";
        return false;
    }
    S().folder = folder;
    S().every = every;
    S().on = true;
    return true;
}

// This empties the written list too, so read written() before stopping.
void Screenshots::Stop() { S() = State{}; }

bool Screenshots::active() { return S().on; }

bool Screenshots::ValidName(const std::string& name) { return IsPlainFileName(name); }

bool Screenshots::Request(const std::string& name, std::string& error) {
    if (!ValidName(name)) {
        error = "shot name \"" + name + "\" is not a plain file name (letters, digits, '-', '_', '.')";
        return false;
    }
    // Without a folder the request still succeeds, so a script with shots in it can run either
    // way. The name is checked in both cases.
    if (S().on) S().pending.push_back(name);
    else Log::Info("Shot \"" + name + "\" skipped: no --shots folder");
    return true;
}

const std::vector<std::filesystem::path>& Screenshots::written() { return S().written; }

bool Screenshots::WriteScreen(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0;
    Rendering::ScreenSize(w, h);
    std::vector<Color32> pixels;
    // The count is compared as well, because the encoder is given w and h and needs exactly that
    // many pixels.
    if (!Rendering::Backend().ReadPixels(nullptr, {0, 0, w, h}, pixels) ||
        pixels.size() != static_cast<std::size_t>(w) * h) {
        error = std::string("the ") + Rendering::Backend().Name() + " backend has no screen pixels";
        return false;
    }
    for (auto& p : pixels) p.a = 255;
    auto bytes = png::Encode(w, h, pixels);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open ignores the write and stays failed, so this one test covers
    // both failures.
    if (!f) {
        error = "cannot write \"" + file.string() + "\"";
        return false;
    }
    return true;
}

void Screenshots::Install() {
    static ShotService service;
    Engine::Get().AddService(&service, ServiceOrder::kScreenshots);
    // Shared by both callbacks below: the first only checks the arguments, the second checks them
    // again and then queues the picture. The caption is checked for type but not used.
    auto name = [](const nlohmann::json& a, std::string& out, std::string& error) {
        if (!ScriptString(a, "name", out, error)) return false;
        if (a.contains("caption") && !a["caption"].is_string()) {
            error = "\"caption\" must be text";
            return false;
        }
        if (!ValidName(out)) {
            error = "\"name\" \"" + out + "\" is not a plain file name (letters, digits, '-', '_', '.')";
            return false;
        }
        return true;
    };
    ScriptActions::Register({"shot", "\"name\" (and an optional \"caption\"): a picture of the screen after this frame, "
                                     "NAME.png in the --shots folder",
                             [name](const nlohmann::json& a, std::string& error) {
                                 std::string n;
                                 return name(a, n, error);
                             },
                             [name](const nlohmann::json& a, std::string& error) {
                                 std::string n;
                                 return name(a, n, error) && Request(n, error);
                             }});
}

}  // namespace arbook
