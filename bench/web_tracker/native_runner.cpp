// The native half of the browser tracker bench (bench/web_tracker/run.sh): it makes the pages and camera
// frames both trackers see, runs the native tracker on them, and compares its answers and times with the
// WebAssembly tracker's from headless Chromium.
//   web_tracker_native make DIR      books of 20 and 100 pages (built tracker files), synthetic 640x480
//                                    frames (raw grey) and the truth of every frame, in DIR
//   web_tracker_native run DIR       the native tracker on those frames: DIR/native.json
//   web_tracker_native compare DIR   DIR/native.json beside DIR/wasm.json: a table, and exit 1 if the
//                                    two trackers' answers differ
// Both go through TrackerSession on the same built files, one frame at a time on one thread; times are the
// tracker's own (ImageTrackerStats::lastMs). Sets: detection alone (every frame looked at afresh) among 20 and
// among 100 pages, and a camera run followed frame to frame among 20 pages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/synthetic_book.h"
#include "platform/tracker/tracker_file.h"
#include "platform/tracker/tracker_session.h"

namespace {

using namespace arbook;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kDetectStride = 3;  // detection frames: every third frame of the run, so poses differ more
// Frames tracked (each afresh) and forgotten before a set is timed: the browser compiles WebAssembly first with
// a quick compiler and swaps in the optimised code while it runs; both trackers get the same warm-up, so their
// answers stay comparable frame by frame.
constexpr int kWarmUpFrames = 15;
// Each set is run this many times and a frame's time is its fastest run: on a busy machine the other programs'
// share of the core falls out, and both trackers are measured the same way.
constexpr int kRepeats = 3;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

json Corners(const std::array<cv::Point2f, 4>& c) {
    json a = json::array();
    for (const auto& p : c) a.push_back(p.x), a.push_back(p.y);
    return a;
}

// Frames of a camera script at `fps`, every `stride`th, appended raw (grey) to `file`; their truth as JSON.
json Film(const SyntheticCamera& camera, double seconds, int stride, const std::vector<std::string>& known,
          const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    json truth = json::array();
    const int frames = static_cast<int>(seconds * camera.script().fps);
    for (int f = 0; f < frames; f += stride) {
        const double t = f / camera.script().fps;
        std::vector<SyntheticTruth> seen;
        cv::Mat grey;
        cv::cvtColor(camera.Render(t, static_cast<std::uint64_t>(f), &seen), grey, cv::COLOR_BGR2GRAY);
        out.write(reinterpret_cast<const char*>(grey.data), static_cast<std::streamsize>(grey.total()));
        json entry = {{"t", t}, {"page", nullptr}};
        for (const auto& s : seen)
            if (std::find(known.begin(), known.end(), s.target) != known.end() && s.inView > 0.5)
                entry = {{"t", t}, {"page", s.target}, {"well", s.inView >= 0.9 && s.covered <= 0.3},
                         {"corners", Corners(s.corners)}};
        truth.push_back(entry);
    }
    return truth;
}

int Make(const fs::path& dir) {
    fs::create_directories(dir);
    std::string error;
    for (int pages : {20, 100}) {
        const SyntheticBook book = MakeSyntheticBook(pages, 100, 0);
        std::vector<PageModel> models;
        for (const auto& m : book.models) models.push_back(*m);
        if (!WriteTrackerFile((dir / ("book" + std::to_string(pages) + ".trk")).string(), models, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    // The first pages are the same pictures in both books (the same seeds), so one film serves both.
    const SyntheticBook book = MakeSyntheticBook(20, 100, 0);
    const std::vector<std::string> detectPages(book.names.begin(), book.names.begin() + 10);
    const SyntheticCamera detectCamera(WanderingScript(detectPages, 5, 1.0, CameraEffects{}), book.pictures);
    const std::vector<std::string> trackPages = {book.names[2], book.names[7], book.names[12], book.names[17]};
    const SyntheticCamera trackCamera(WanderingScript(trackPages, 31, 2.0, CameraEffects{}), book.pictures);
    const CameraIntrinsics cam = detectCamera.intrinsics();
    json sets = {
        {"width", 640}, {"height", 480}, {"warmup", kWarmUpFrames}, {"repeats", kRepeats}, {"intrinsics", {cam.fx, cam.fy, cam.cx, cam.cy}},
        {"films", {{"detect.raw", Film(detectCamera, 1.25 * detectPages.size(), kDetectStride, book.names, dir / "detect.raw")},
                   {"track.raw", Film(trackCamera, 2.25 * trackPages.size(), 1, book.names, dir / "track.raw")}}},
        {"sets", {{{"name", "detect20"}, {"trk", "book20.trk"}, {"film", "detect.raw"}, {"forget", true}},
                  {{"name", "detect100"}, {"trk", "book100.trk"}, {"film", "detect.raw"}, {"forget", true}},
                  {{"name", "track20"}, {"trk", "book20.trk"}, {"film", "track.raw"}, {"forget", false}}}}};
    std::ofstream(dir / "sets.json") << sets.dump();
    return 0;
}

int Run(const fs::path& dir) {
    cv::setNumThreads(1);
    const json sets = json::parse(ReadAll(dir / "sets.json"));
    const int w = sets["width"], h = sets["height"];
    const CameraIntrinsics cam{sets["intrinsics"][0], sets["intrinsics"][1], sets["intrinsics"][2], sets["intrinsics"][3]};
    json results = {{"runner", "native"}, {"sets", json::object()}};
    for (const json& set : sets["sets"]) {
        const std::string bytes = ReadAll(dir / set["trk"].get<std::string>());
        const std::string film = ReadAll(dir / set["film"].get<std::string>());
        const json& truth = sets["films"][set["film"].get<std::string>()];
        const auto frame = [&](std::size_t f) {
            return reinterpret_cast<const std::uint8_t*>(film.data()) + f * static_cast<std::size_t>(w) * h;
        };
        json frames = json::array();
        for (int rep = 0; rep < sets["repeats"].get<int>(); ++rep) {
            // A fresh session each time, so every repeat gives the same answers; a frame's time is its fastest.
            TrackerSession session;
            std::string error;
            if (!session.Load(bytes, error)) {
                std::fprintf(stderr, "%s: %s\n", set["trk"].get<std::string>().c_str(), error.c_str());
                return 1;
            }
            for (std::size_t f = 0; f < std::min(sets["warmup"].get<std::size_t>(), truth.size()); ++f) {
                session.Forget();
                session.Frame(frame(f), w, h, 1, truth[f]["t"], cam);
            }
            session.Forget();
            for (std::size_t f = 0; f < truth.size(); ++f) {
                if (set["forget"]) session.Forget();
                const auto& found = session.Frame(frame(f), w, h, 1, truth[f]["t"], cam);
                const double ms = session.stats().lastMs;
                if (rep > 0) {
                    frames[f]["ms"] = std::min(frames[f]["ms"].get<double>(), ms);
                    continue;
                }
                json targets = json::array();
                for (const SessionTarget& t : found) targets.push_back({{"name", t.name}, {"rawCorners", t.rawCorners}});
                frames.push_back({{"ms", ms}, {"detection", session.stats().ranDetection}, {"targets", targets}});
            }
        }
        results["sets"][set["name"].get<std::string>()] = frames;
    }
    std::ofstream(dir / "native.json") << results.dump();
    return 0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double recognised = 0, wrong = 0, cornerMedian = 0, msDetect = 0, msTracked = 0;
};

Figures Score(const json& truth, const json& frames) {
    int well = 0, found = 0, withPage = 0, wrong = 0;
    std::vector<double> corner, detect, tracked;
    for (std::size_t f = 0; f < truth.size(); ++f) {
        (frames[f]["detection"].get<bool>() ? detect : tracked).push_back(frames[f]["ms"]);
        const json& t = truth[f];
        if (t["page"].is_null()) continue;
        ++withPage;
        const json* right = nullptr;
        for (const json& s : frames[f]["targets"]) {
            if (s["name"] == t["page"]) right = &s;
            else ++wrong;
        }
        if (!t["well"].get<bool>()) continue;
        ++well;
        if (!right) continue;
        ++found;
        double e = 0;
        for (int i = 0; i < 4; ++i)
            e += std::hypot((*right)["rawCorners"][2 * i].get<double>() - t["corners"][2 * i].get<double>(),
                            (*right)["rawCorners"][2 * i + 1].get<double>() - t["corners"][2 * i + 1].get<double>());
        corner.push_back(e / 4);
    }
    Figures r;
    r.recognised = well ? 100.0 * found / well : 0;
    r.wrong = withPage ? 100.0 * wrong / withPage : 0;
    r.cornerMedian = Median(corner);
    r.msDetect = Median(detect);
    r.msTracked = Median(tracked);
    return r;
}

int Compare(const fs::path& dir) {
    const json sets = json::parse(ReadAll(dir / "sets.json"));
    const json native = json::parse(ReadAll(dir / "native.json"));
    const json wasm = json::parse(ReadAll(dir / "wasm.json"));
    std::printf("%-10s %-7s %7s %7s %9s %10s %10s %7s\n", "set", "tracker", "recog%", "wrong%", "corner50",
                "ms detect", "ms tracked", "frames");
    bool same = true;
    for (const json& set : sets["sets"]) {
        const std::string name = set["name"];
        const json& truth = sets["films"][set["film"].get<std::string>()];
        const json& a = native["sets"][name];
        const json& b = wasm["sets"][name];
        if (a.size() != truth.size() || b.size() != truth.size()) {
            std::printf("%-10s: frame counts differ (native %zu, wasm %zu, film %zu)\n", name.c_str(), a.size(), b.size(),
                        truth.size());
            same = false;
            continue;
        }
        const Figures fa = Score(truth, a), fb = Score(truth, b);
        int differ = 0;
        double maxCorner = 0;
        for (std::size_t f = 0; f < truth.size(); ++f) {
            const json &ta = a[f]["targets"], &tb = b[f]["targets"];
            bool match = ta.size() == tb.size();
            for (std::size_t i = 0; match && i < ta.size(); ++i) {
                match = ta[i]["name"] == tb[i]["name"];
                for (int k = 0; match && k < 8; ++k)
                    maxCorner = std::max(maxCorner, std::abs(ta[i]["rawCorners"][k].get<double>() - tb[i]["rawCorners"][k].get<double>()));
            }
            differ += match ? 0 : 1;
        }
        for (const auto& [label, fig] : {std::pair{"native", fa}, std::pair{"wasm", fb}})
            std::printf("%-10s %-7s %7.2f %7.2f %9.3f %10.2f %10.2f %7zu\n", name.c_str(), label, fig.recognised,
                        fig.wrong, fig.cornerMedian, fig.msDetect, fig.msTracked, truth.size());
        const double ratio = set["forget"] ? fb.msDetect / std::max(fa.msDetect, 1e-9) : fb.msTracked / std::max(fa.msTracked, 1e-9);
        std::printf("%-10s wasm/native time %.2fx; frames answered differently: %d; largest corner difference %.4f px\n",
                    name.c_str(), ratio, differ, maxCorner);
        same = same && differ == 0;
    }
    if (wasm.contains("sharedFrames"))
        std::printf("frames reached the worker %s\n", wasm["sharedFrames"].get<bool>()
                                                          ? "in one SharedArrayBuffer (cross-origin isolated)"
                                                          : "as ArrayBuffers handed over and back");
    if (wasm.contains("pageFrames")) {
        const json& p = wasm["pageFrames"];
        std::printf("the page's own frames while the worker tracked: %d, interval median %.1f ms, p95 %.1f ms, longest %.1f ms\n",
                    p["count"].get<int>(), p["p50"].get<double>(), p["p95"].get<double>(), p["max"].get<double>());
    }
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s make|run|compare DIR\n", argv[0]);
        return 2;
    }
    const std::string what = argv[1];
    if (what == "make") return Make(argv[2]);
    if (what == "run") return Run(argv[2]);
    if (what == "compare") return Compare(argv[2]);
    std::fprintf(stderr, "usage: %s make|run|compare DIR\n", argv[0]);
    return 2;
}
