/*
 * Saves the screen as PNG files, both for names queued on request and at a fixed frame interval.
 * Everything shares one state: Start fills in the folder and interval, Request adds names to it,
 * and the render step installed by Install empties the queue. Each picture then goes through
 * WriteScreen, which reads the backend's pixels, and WritePicture, which encodes and writes them.
 * Without Install nothing takes the queued names, and before Start a request is only logged.
 */
#include "platform/render/screenshots.h"

#include <cstdio>

#include "platform/core/atomic_file.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/script_actions.h"
#include "platform/core/time.h"
#include "platform/core/write_failures.h"
#include "platform/render/png_codec.h"
#include "platform/render/rendering.h"

namespace arbook {

namespace {

struct State {
    std::filesystem::path folder;
    // Zero or less turns the interval pictures off; named ones are still taken.
    int every = 0;
    bool on = false;
    // Names that passed ValidName. Duplicates stay, so a name asked for twice in a frame is
    // written twice to the same path.
    std::vector<std::string> pending;
    std::vector<std::filesystem::path> written;
};

State& S() {
    static State s;
    return s;
}

// A failure is reported and goes no further, so the remaining names are still tried.
void Take(const std::string& stem) {
    std::string error, cause;
    auto file = S().folder / (stem + ".png");
    if (Screenshots::WriteScreen(file, error, &cause)) {
        S().written.push_back(file);
        Log::Info("Shot \"" + stem + "\" written: " + file.string());
    } else {
        Screenshots::ReportFailure(stem, error, cause);
    }
}

class ShotService : public EngineService {
public:
    void RenderStep() override {
        State& s = S();
        if (!s.on) return;
        // The queue is moved out before the loop, so a name added meanwhile would wait for the
        // next step instead of changing the list being walked. The clear is needed because a
        // moved-from vector has no promised content.
        auto names = std::move(s.pending);
        s.pending.clear();
        for (const auto& n : names) Take(n);
        // The test for a positive interval comes first because a modulo by zero is undefined. With
        // 30, frames 30, 60 and 90 are written.
        if (s.every > 0 && Time::frameCount % s.every == 0) {
            char stem[32];
            // Six digits is a minimum: frame 42 gives frame_000042, and a longer number widens the
            // name.
            std::snprintf(stem, sizeof stem, "frame_%06d", Time::frameCount);
            Take(stem);
        }
    }
    // Drops only the waiting names; folder, interval and the list of written files stay until
    // Stop.
    void Reset() override { S().pending.clear(); }
};

}  // namespace

bool Screenshots::Start(const std::filesystem::path& folder, int every, std::string& error) {
    std::error_code ec;
    // The result is not used, since it is false for an existing folder too. The directory check
    // below decides, and also refuses a plain file at that path.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "cannot make the folder \"" + folder.string() + "\"";
        return false;
    }
    // Starting again keeps the waiting names, which then go to the new folder.
    S().folder = folder;
    S().every = every;
    S().on = true;
    return true;
}

// Also empties the list that written() refers to.
void Screenshots::Stop() { S() = State{}; }

bool Screenshots::active() { return S().on; }

bool Screenshots::ValidName(const std::string& name) { return IsPlainFileName(name); }

bool Screenshots::Request(const std::string& name, std::string& error) {
    if (!ValidName(name)) {
        error = "shot name \"" + name + "\" is not a plain file name (letters, digits, '-', '_', '.')";
        return false;
    }
    // No folder is not an error: only a bad name makes the request fail.
    if (S().on) S().pending.push_back(name);
    else Log::Info("Shot \"" + name + "\" skipped: no --shots folder");
    return true;
}

const std::vector<std::filesystem::path>& Screenshots::written() { return S().written; }

bool Screenshots::WriteScreen(const std::filesystem::path& file, std::string& error, std::string* cause) {
    int w = 0, h = 0;
    Rendering::ScreenSize(w, h);
    std::vector<Color32> pixels;
    // The cast comes before the multiplication so the product is not computed in int. This message
    // names no file, so it can serve as the cause unchanged.
    if (!Rendering::Backend().ReadPixels(nullptr, {0, 0, w, h}, pixels) ||
        pixels.size() != static_cast<std::size_t>(w) * h) {
        error = std::string("the ") + Rendering::Backend().Name() + " backend has no screen pixels";
        if (cause) *cause = error;
        return false;
    }
    return WritePicture(file, w, h, std::move(pixels), error, cause);
}

bool Screenshots::WritePicture(const std::filesystem::path& file, int width, int height, std::vector<Color32> pixels,
                               std::string& error, std::string* cause) {
    // The vector came by value, so a caller that passed a copy keeps its alpha.
    for (auto& p : pixels) p.a = 255;
    auto bytes = png::Encode(width, height, pixels);
    std::string why;
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A picture need not survive a power cut: no flush, but never a cut file under its own name.
    if (WriteFileAtomically(file, data, why, nullptr, {0644, /*sync=*/false}, cause)) return true;
    error = "cannot write \"" + file.string() + "\": " + why;
    return false;
}

void Screenshots::ReportFailure(const std::string& name, const std::string& error, const std::string& cause) {
    // Without a cause the whole error is the key. It may hold the file's path, and then each file
    // counts as its own reason.
    WriteFailures::Report("Shots: " + (cause.empty() ? error : cause),
                          "Shot \"" + name + "\" not written: " + error + " (later shots that fail for this reason are not listed)");
}

void Screenshots::Install() {
    static ShotService service;
    Engine::Get().AddService(&service, ServiceOrder::kScreenshots);
    // Used by both callbacks below, so checking and running accept the same arguments. They
    // capture it by copy because this local is gone once Install returns.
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
