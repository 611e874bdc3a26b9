// Image-target recognition on synthetic 640x480 camera runs (platform/tracker/synthetic_camera.h), one core:
// our tracker (hashed index, verified detection, direct-alignment tracking) beside a plain baseline (ORB,
// brute-force matching against every page, RANSAC, every frame), measured in the same run on the same frames.
//
// Figures (as counters, and as a table at the end):
//   recognised   share of frames with a page well in view (>= 90% in the frame, <= 30% covered) where it is reported
//   wrong        share of frames with a page in view where another page is reported (look-alike pages present)
//   fp_per_1000  pages reported in 1000 frames showing no known page (backdrops, and pages not in the data)
//   corner_med / corner_p95  mean corner error in pixels against the true pose, on correctly recognised frames
//   ms_tracked   median time of a frame followed by alignment; ms_detect median time of a full detection
// Times are the thread's CPU time (the machine may be busy with other work).
// The books of 20, 100 and 1000 pages go the whole way a real book goes: drawn (art, and photographs made into
// pages), built into a tracker data file, then loaded and recognised in a fresh process of this program (so its
// peak memory is the tracker's own, not the drawing's); they add build time (modelling and writing), load
// time (reading the file and making the tracker), the process's peak RSS and what loading the book added to it.
// The baseline looks at every frame afresh (it has no tracking), so it is run on every Nth frame of the same
// runs (N grows with the page count), which keeps its rates and times while the run stays short.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <map>
#include <unistd.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/image_tracker.h"
#include "platform/tracker/page_aligner.h"
#include "platform/tracker/synthetic_book.h"
#include "platform/tracker/tracker_file.h"

namespace {

using namespace arbook;

// Times are the calling thread's CPU time: what the work costs, however busy the machine is with other work.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

struct Report {
    double recognised = 0, wrong = 0, fpPer1000 = 0, cornerMedian = 0, cornerP95 = 0, msTracked = 0, msDetect = 0;
    int frames = 0;
};
std::map<std::string, Report> g_reports;

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * (v.size() - 1))];
}

double CornerError(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b) {
    double e = 0;
    for (int i = 0; i < 4; ++i) e += cv::norm(a[i] - b[i]);
    return e / 4;
}

// A page reported in a frame: name and raw corners.
struct Seen {
    std::string name;
    std::array<cv::Point2f, 4> corners;
};

// Any recogniser: one frame in, pages out.
class Recogniser {
public:
    virtual ~Recogniser() = default;
    virtual std::vector<Seen> Frame(const cv::Mat& grey, double t, const CameraIntrinsics& cam, bool& detection) = 0;
    int stride = 1;  // look at every this many frames
};

class Ours : public Recogniser {
public:
    explicit Ours(const SyntheticBook& book, bool detectOnly = false)
        : owned_(std::make_unique<ImageTracker>()), tracker_(*owned_), detectOnly_(detectOnly) {
        tracker_.SetPages(book.models);
    }
    // A tracker that already holds its pages (loaded once, used for several runs).
    Ours(ImageTracker& tracker, bool detectOnly) : tracker_(tracker), detectOnly_(detectOnly) { tracker_.Forget(); }
    std::vector<Seen> Frame(const cv::Mat& grey, double t, const CameraIntrinsics& cam, bool& detection) override {
        if (detectOnly_) tracker_.Forget();
        std::vector<Seen> out;
        for (const TrackedPage& p : tracker_.Process(grey, t, cam)) out.push_back({p.name, p.rawCorners});
        detection = tracker_.stats().ranDetection;
        return out;
    }

private:
    std::unique_ptr<ImageTracker> owned_;
    ImageTracker& tracker_;
    bool detectOnly_;
};

// The plain way: every frame, match against each page by brute force and keep the page with most RANSAC inliers.
class Baseline : public Recogniser {
public:
    explicit Baseline(const SyntheticBook& book) : book_(book), orb_(MakeOrb(1000)), matcher_(cv::NORM_HAMMING) {
        stride = std::max<int>(2, static_cast<int>(book.models.size()) / 5);
    }
    std::vector<Seen> Frame(const cv::Mat& grey, double, const CameraIntrinsics&, bool& detection) override {
        detection = true;
        std::vector<cv::KeyPoint> keys;
        cv::Mat desc;
        orb_->detectAndCompute(grey, cv::noArray(), keys, desc);
        std::vector<Seen> out;
        if (desc.rows < 10) return out;
        int bestInliers = 14;
        for (const auto& page : book_.models) {
            std::vector<std::vector<cv::DMatch>> knn;
            matcher_.knnMatch(desc, page->descriptors, knn, 2);
            std::vector<cv::Point2f> from, to;
            for (const auto& m : knn)
                if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance)
                    from.push_back(page->keypoints[m[0].trainIdx].pt), to.push_back(keys[m[0].queryIdx].pt);
            if (from.size() < 15) continue;
            cv::Mat mask;
            cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 4.0, mask, 1500, 0.995);
            if (h.empty()) continue;
            const int inliers = cv::countNonZero(mask);
            if (inliers <= bestInliers) continue;
            bestInliers = inliers;
            const Homography g = Homography(h) * PixelsToPageUnits(page->imageSize()).inv();
            out = {{page->name, ProjectCorners(g, page->imageSize())}};
        }
        return out;
    }

private:
    const SyntheticBook& book_;
    cv::Ptr<cv::ORB> orb_;
    cv::BFMatcher matcher_;
};

struct Tally {
    int wellInView = 0, recognised = 0, withPage = 0, wrong = 0, reportsWithoutPage = 0, framesWithoutPage = 0;
    std::vector<double> corner, msTracked, msDetect;
};

void RunSequence(Recogniser& r, const SyntheticCamera& camera, double seconds, Tally& tally,
                 const std::vector<std::string>& known) {
    const CameraIntrinsics cam = camera.intrinsics();
    const int frames = static_cast<int>(seconds * camera.script().fps);
    for (int f = 0; f < frames; ++f) {
        if (f % r.stride != 0) continue;
        const double t = f / camera.script().fps;
        std::vector<SyntheticTruth> truth;
        cv::Mat bgr = camera.Render(t, static_cast<std::uint64_t>(f), &truth), grey;
        cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
        bool detection = false;
        const double start = CpuSeconds();
        const std::vector<Seen> seen = r.Frame(grey, t, cam, detection);
        const double ms = 1000 * (CpuSeconds() - start);
        (detection ? tally.msDetect : tally.msTracked).push_back(ms);
        const SyntheticTruth* page = nullptr;
        for (const auto& tr : truth)
            if (std::find(known.begin(), known.end(), tr.target) != known.end() && tr.inView > 0.5) page = &tr;
        if (!page) {
            ++tally.framesWithoutPage;
            tally.reportsWithoutPage += static_cast<int>(seen.size());
            continue;
        }
        ++tally.withPage;
        const bool well = page->inView >= 0.9 && page->covered <= 0.3;
        const Seen* right = nullptr;
        for (const Seen& s : seen) {
            if (s.name == page->target) right = &s;
            else ++tally.wrong;
        }
        if (!well) continue;
        ++tally.wellInView;
        if (right) {
            ++tally.recognised;
            tally.corner.push_back(CornerError(right->corners, page->corners));
        }
    }
}

template <typename R>
void Recognition(benchmark::State& state, const std::string& label, int pages, int nearDuplicates) {
    cv::setNumThreads(1);
    const SyntheticBook book = MakeSyntheticBook(pages, 100, nearDuplicates);
    // Every look-alike pair is shown (both pages), plus a spread of the others: about 20 clips of 2 s.
    std::vector<std::string> shown;
    for (int i = 0; i < pages && shown.size() < 20; i += std::max(1, pages / 20)) shown.push_back(book.names[i]);
    for (int i = pages - nearDuplicates; i < pages; ++i) {
        shown.push_back(book.names[i]);
        shown.push_back(book.names[i - (pages - nearDuplicates)]);
    }
    const double clip = 2.0;
    SyntheticCamera camera(WanderingScript(shown, 11 + pages, clip, CameraEffects{}), book.pictures);
    Report rep;
    for (auto _ : state) {
        R recogniser(book);
        Tally tally;
        RunSequence(recogniser, camera, (clip + 0.25) * shown.size(), tally, book.names);
        rep.recognised = tally.wellInView ? 100.0 * tally.recognised / tally.wellInView : 0;
        rep.wrong = tally.withPage ? 100.0 * tally.wrong / tally.withPage : 0;
        rep.cornerMedian = Quantile(tally.corner, 0.5);
        rep.cornerP95 = Quantile(tally.corner, 0.95);
        rep.msTracked = Quantile(tally.msTracked, 0.5);
        rep.msDetect = Quantile(tally.msDetect, 0.5);
        rep.frames = tally.withPage + tally.framesWithoutPage;
    }
    state.counters["recognised_pct"] = rep.recognised;
    state.counters["wrong_pct"] = rep.wrong;
    state.counters["corner_med_px"] = rep.cornerMedian;
    state.counters["corner_p95_px"] = rep.cornerP95;
    state.counters["ms_tracked"] = rep.msTracked;
    state.counters["ms_detect"] = rep.msDetect;
    Report& stored = g_reports[label];
    const double fp = stored.fpPer1000;
    stored = rep;
    stored.fpPer1000 = fp;
}

// Detection alone, every frame from scratch: its median time with this many pages.
template <typename R>
void DetectionTime(benchmark::State& state, const std::string& label, int pages) {
    cv::setNumThreads(1);
    const SyntheticBook book = MakeSyntheticBook(pages, 100, 0);
    std::vector<std::string> shown(book.names.begin(), book.names.begin() + std::min(pages, 10));
    SyntheticCamera camera(WanderingScript(shown, 5, 1.0, CameraEffects{}), book.pictures);
    double ms = 0;
    for (auto _ : state) {
        std::unique_ptr<Recogniser> r;
        if constexpr (std::is_same_v<R, Ours>) r = std::make_unique<Ours>(book, true);
        else r = std::make_unique<R>(book);
        Tally tally;
        RunSequence(*r, camera, 1.25 * shown.size(), tally, book.names);
        ms = Quantile(tally.msDetect, 0.5);
    }
    state.counters["ms_detect"] = ms;
    g_reports[label].msDetect = ms;
}

// 1000 frames with no known page in them: half bare backdrops, half showing pages the data does not hold.
template <typename R>
void FalsePositives(benchmark::State& state, const std::string& label) {
    cv::setNumThreads(1);
    const SyntheticBook book = MakeSyntheticBook(20, 100, 0);
    const SyntheticBook strangers = MakeSyntheticBook(8, 900, 0);
    std::map<std::string, SyntheticCamera::PagePicture> pictures;
    std::vector<std::string> shown;
    for (const auto& [name, p] : strangers.pictures) pictures["Stranger" + name] = p, shown.push_back("Stranger" + name);
    double fp = 0;
    for (auto _ : state) {
        R recogniser(book);
        Tally tally;
        for (int part = 0; part < 5; ++part) {  // bare backdrops, 100 frames each
            SyntheticScript s;
            s.seed = s.backdrop = 300 + part;
            s.noise = 3, s.jpeg = 80, s.lighting = 0.1;
            RunSequence(recogniser, SyntheticCamera(s, {}), 100 / 30.0, tally, book.names);
        }
        SyntheticCamera camera(WanderingScript(shown, 77, 2.0, CameraEffects{}), pictures);
        RunSequence(recogniser, camera, 500 / 30.0, tally, book.names);
        fp = tally.framesWithoutPage ? 1000.0 * tally.reportsWithoutPage / tally.framesWithoutPage : 0;
    }
    state.counters["fp_per_1000"] = fp;
    g_reports[label].fpPer1000 = fp;
}

// The books: drawn and built here, loaded and recognised by a fresh process (Probe).
struct BookReport {
    double drawSeconds = 0, buildSeconds = 0, fileMb = 0, loadMs = 0, peakRssMb = 0, loadedMb = 0;
    Report r;
};
std::map<int, BookReport> g_books;
std::string g_self;

// A figure of /proc/self/status in MB: "VmHWM:" (peak resident memory) or "VmRSS:" (now).
double StatusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

double Seconds(double since) { return CpuSeconds() - since; }

// Loads DIR/Book.trk, then runs on it: recognition of the pages listed in DIR/shown.txt (their pictures beside
// it), detection time, and 1000 frames of no known page. Prints one line of figures.
int Probe(const std::filesystem::path& dir) {
    cv::setNumThreads(1);
    const double before = StatusMb("VmRSS:");
    const double start = CpuSeconds();
    std::vector<PageModel> loaded;
    std::string error;
    if (!ReadTrackerFileAt(dir / "Book.trk", loaded, error)) {
        std::fprintf(stderr, "probe: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::shared_ptr<const PageModel>> models;
    std::vector<std::string> names;
    for (PageModel& m : loaded) names.push_back(m.name), models.push_back(std::make_shared<const PageModel>(std::move(m)));
    loaded.clear();
    ImageTracker tracker;
    tracker.SetPages(std::move(models));
    const double loadMs = 1000 * Seconds(start);
    const double loadedMb = StatusMb("VmRSS:") - before;

    std::vector<std::string> shown;
    std::map<std::string, SyntheticCamera::PagePicture> pictures;
    std::ifstream list(dir / "shown.txt");
    for (std::string name; list >> name;) {
        shown.push_back(name);
        pictures[name] = {cv::imread((dir / (name + ".png")).string(), cv::IMREAD_COLOR), cv::Size2f(0.21f, 0.297f)};
    }
    Report rep;
    {
        Ours ours(tracker, false);
        Tally tally;
        const double clip = 2.0;
        SyntheticCamera camera(WanderingScript(shown, 11 + static_cast<std::uint32_t>(names.size()), clip, CameraEffects{}), pictures);
        RunSequence(ours, camera, (clip + 0.25) * shown.size(), tally, names);
        rep.recognised = tally.wellInView ? 100.0 * tally.recognised / tally.wellInView : 0;
        rep.wrong = tally.withPage ? 100.0 * tally.wrong / tally.withPage : 0;
        rep.cornerMedian = Quantile(tally.corner, 0.5);
        rep.msTracked = Quantile(tally.msTracked, 0.5);
    }
    {
        Ours ours(tracker, true);
        Tally tally;
        const std::vector<std::string> some(shown.begin(), shown.begin() + std::min<std::size_t>(10, shown.size()));
        SyntheticCamera camera(WanderingScript(some, 5, 1.0, CameraEffects{}), pictures);
        RunSequence(ours, camera, 1.25 * some.size(), tally, names);
        rep.msDetect = Quantile(tally.msDetect, 0.5);
    }
    {
        // Half bare backdrops, half pages of the same kinds that the book does not hold.
        Ours ours(tracker, false);
        Tally tally;
        for (int part = 0; part < 5; ++part) {
            SyntheticScript s;
            s.seed = s.backdrop = 300 + part;
            s.noise = 3, s.jpeg = 80, s.lighting = 0.1;
            RunSequence(ours, SyntheticCamera(s, {}), 100 / 30.0, tally, names);
        }
        std::map<std::string, SyntheticCamera::PagePicture> strangers;
        std::vector<std::string> strangerNames;
        DrawLargeBook(8, 900000, {}, [&](const std::string& name, const cv::Mat& picture) {
            strangers["Stranger" + name] = {picture, cv::Size2f(0.21f, 0.297f)};
            strangerNames.push_back("Stranger" + name);
        });
        RunSequence(ours, SyntheticCamera(WanderingScript(strangerNames, 77, 2.0, CameraEffects{}), strangers), 500 / 30.0,
                    tally, names);
        rep.fpPer1000 = tally.framesWithoutPage ? 1000.0 * tally.reportsWithoutPage / tally.framesWithoutPage : 0;
    }
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", loadMs, StatusMb("VmHWM:"), loadedMb, rep.recognised,
                rep.wrong, rep.fpPer1000, rep.msDetect, rep.msTracked, rep.cornerMedian);
    return 0;
}

void BM_Ours_Book(benchmark::State& state) {
    cv::setNumThreads(1);
    const int pages = static_cast<int>(state.range(0));
    // ARBOOK_BENCH_BOOKS=DIR keeps the books there (DIR/N) to run `--probe DIR/N` again, under a profiler say.
    const char* keep = std::getenv("ARBOOK_BENCH_BOOKS");
    const auto dir = keep ? std::filesystem::path(keep) / std::to_string(pages)
                          : std::filesystem::temp_directory_path() /
                                ("arbook-bench-book-" + std::to_string(getpid()) + "-" + std::to_string(pages));
    std::filesystem::create_directories(dir);
    // 20 pages shown, spread over the book: every other one a page where the book puts photographs.
    const int step = std::max(1, pages / 20);
    std::vector<std::string> shown;
    for (int k = 0; k < 20 && k * step < pages; ++k)
        shown.push_back("Page" + std::to_string(k * step + (step >= 20 ? (k % 2 == 0 ? 10 : 3) : 0) + 1));
    BookReport book;
    for (auto _ : state) {
        const std::vector<cv::Mat> photos = SamplePhotos();
        std::vector<PageModel> models;
        double build = 0;
        const double drawStart = CpuSeconds();
        DrawLargeBook(pages, 100, photos, [&](const std::string& name, const cv::Mat& picture) {
            const double t = CpuSeconds();
            PageModel m;
            std::string error;
            if (!BuildPageModel(picture, name, cv::Size2f(0.21f, 0.297f), m, error)) std::fprintf(stderr, "%s\n", error.c_str());
            build += Seconds(t);
            models.push_back(std::move(m));
            if (std::find(shown.begin(), shown.end(), name) != shown.end())
                cv::imwrite((dir / (name + ".png")).string(), picture);
        });
        book.drawSeconds = Seconds(drawStart) - build;
        const double writeStart = CpuSeconds();
        std::string error;
        if (!WriteTrackerFile((dir / "Book.trk").string(), models, error)) state.SkipWithError(error.c_str());
        book.buildSeconds = build + Seconds(writeStart);
        models.clear();
        book.fileMb = static_cast<double>(std::filesystem::file_size(dir / "Book.trk")) / (1024 * 1024);
        std::ofstream(dir / "shown.txt") << [&] {
            std::string s;
            for (const auto& n : shown) s += n + "\n";
            return s;
        }();
        FILE* probe = popen(("'" + g_self + "' --probe '" + dir.string() + "'").c_str(), "r");
        char line[512] = {};
        const bool read = probe && std::fgets(line, sizeof line, probe);
        if (probe) pclose(probe);
        Report& r = book.r;
        if (!read || std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &book.loadMs, &book.peakRssMb,
                                 &book.loadedMb, &r.recognised, &r.wrong, &r.fpPer1000, &r.msDetect, &r.msTracked,
                                 &r.cornerMedian) != 9)
            state.SkipWithError("the probe gave no figures");
    }
    if (!keep) std::filesystem::remove_all(dir);
    state.counters["build_s"] = book.buildSeconds;
    state.counters["load_ms"] = book.loadMs;
    state.counters["peak_rss_mb"] = book.peakRssMb;
    state.counters["loaded_mb"] = book.loadedMb;
    state.counters["recognised_pct"] = book.r.recognised;
    state.counters["wrong_pct"] = book.r.wrong;
    state.counters["fp_per_1000"] = book.r.fpPer1000;
    state.counters["ms_detect"] = book.r.msDetect;
    state.counters["ms_tracked"] = book.r.msTracked;
    g_books[pages] = book;
}
BENCHMARK(BM_Ours_Book)->Arg(20)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// The corner smoother's lag: a page sliding across the view at a steady 0.15 m/s; how many frames the smoothed
// corners trail the aligned ones, and how much steadier they are on a page held still.
double g_lagFrames = 0, g_jitterRaw = 0, g_jitterSmoothed = 0;
void BM_Ours_SmoothingLag(benchmark::State& state) {
    cv::setNumThreads(1);
    const SyntheticBook book = MakeSyntheticBook(5, 100, 0);
    SyntheticPageTrack moving{"Page2", {}};
    for (double t : {0.0, 2.0}) {
        SyntheticPose p;
        p.at = t;
        p.position = Vec3(static_cast<float>(-0.15 + 0.15 * t), 0, 0.5f);
        moving.keys.push_back(p);
    }
    SyntheticPageTrack still{"Page3", {}};
    for (double t : {3.0, 5.0}) {
        SyntheticPose p;
        p.at = t;
        still.keys.push_back(p);
    }
    SyntheticScript script = WanderingScript({}, 3, 1, CameraEffects{}, 0);
    script.pages = {moving, still};
    SyntheticCamera camera(script, book.pictures);
    for (auto _ : state) {
        ImageTracker tracker;
        tracker.SetPages(book.models);
        std::vector<double> lag, raw, smooth;
        std::array<cv::Point2f, 4> lastRaw{}, lastSmooth{};
        bool have = false;
        for (int f = 0; f < 150; ++f) {
            const double t = f / 30.0;
            cv::Mat grey;
            cv::cvtColor(camera.Render(t, f), grey, cv::COLOR_BGR2GRAY);
            const auto pages = tracker.Process(grey, t, camera.intrinsics());
            if (pages.size() != 1) {
                have = false;
                continue;
            }
            const TrackedPage& p = pages[0];
            if (t > 0.5 && t < 1.8) {
                const double step = cv::norm(p.rawCorners[0] - lastRaw[0]);
                if (have && step > 0.5) lag.push_back((p.rawCorners[0].x - p.corners[0].x) / (p.rawCorners[0].x - lastRaw[0].x));
            }
            if (t > 3.5 && have) {
                raw.push_back(cv::norm(p.rawCorners[0] - lastRaw[0]));
                smooth.push_back(cv::norm(p.corners[0] - lastSmooth[0]));
            }
            lastRaw = p.rawCorners, lastSmooth = p.corners, have = true;
        }
        g_lagFrames = Quantile(lag, 0.5);
        g_jitterRaw = Quantile(raw, 0.5);
        g_jitterSmoothed = Quantile(smooth, 0.5);
    }
    state.counters["lag_frames"] = g_lagFrames;
    state.counters["still_jitter_raw_px"] = g_jitterRaw;
    state.counters["still_jitter_smoothed_px"] = g_jitterSmoothed;
}
BENCHMARK(BM_Ours_SmoothingLag)->Iterations(1)->Unit(benchmark::kSecond);

void BM_Ours_20Pages(benchmark::State& s) { Recognition<Ours>(s, "ours, 20 pages", 20, 0); }
void BM_Baseline_20Pages(benchmark::State& s) { Recognition<Baseline>(s, "baseline, 20 pages", 20, 0); }
void BM_Ours_100Pages(benchmark::State& s) { Recognition<Ours>(s, "ours, 100 pages", 100, 0); }
void BM_Baseline_100Pages(benchmark::State& s) { Recognition<Baseline>(s, "baseline, 100 pages", 100, 0); }
void BM_Ours_LookAlikes(benchmark::State& s) { Recognition<Ours>(s, "ours, 20 pages with 5 look-alikes", 20, 5); }
void BM_Baseline_LookAlikes(benchmark::State& s) { Recognition<Baseline>(s, "baseline, 20 pages with 5 look-alikes", 20, 5); }
void BM_Ours_Detect20(benchmark::State& s) { DetectionTime<Ours>(s, "ours, 20 pages", 20); }
void BM_Baseline_Detect20(benchmark::State& s) { DetectionTime<Baseline>(s, "baseline, 20 pages", 20); }
void BM_Ours_FalsePositives(benchmark::State& s) { FalsePositives<Ours>(s, "ours, 20 pages"); }
void BM_Baseline_FalsePositives(benchmark::State& s) { FalsePositives<Baseline>(s, "baseline, 20 pages"); }

BENCHMARK(BM_Ours_20Pages)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Baseline_20Pages)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_100Pages)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Baseline_100Pages)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_LookAlikes)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Baseline_LookAlikes)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_Detect20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Baseline_Detect20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_FalsePositives)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Baseline_FalsePositives)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--probe") return Probe(argv[2]);
    g_self = std::filesystem::read_symlink("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-40s %8s %7s %8s %8s %8s %9s %9s\n", "", "recog%", "wrong%", "fp/1000", "corner50", "corner95",
                "ms track", "ms detect");
    for (const auto& [label, r] : g_reports)
        std::printf("%-40s %8.2f %7.2f %8.2f %8.3f %8.3f %9.2f %9.2f\n", label.c_str(), r.recognised, r.wrong,
                    r.fpPer1000, r.cornerMedian, r.cornerP95, r.msTracked, r.msDetect);
    if (!g_books.empty())
        std::printf("\n%-12s %7s %7s %8s %8s %8s %9s %7s %7s %8s %9s %9s %9s\n", "book", "draw s", "build s",
                    "file MB", "load ms", "peak MB", "loaded MB", "recog%", "wrong%", "fp/1000", "ms detect", "ms track",
                    "corner50");
    for (const auto& [pages, b] : g_books)
        std::printf("%5d pages  %7.1f %7.1f %8.1f %8.1f %8.1f %9.1f %7.2f %7.2f %8.2f %9.2f %9.2f %9.3f\n", pages,
                    b.drawSeconds, b.buildSeconds, b.fileMb, b.loadMs, b.peakRssMb, b.loadedMb, b.r.recognised,
                    b.r.wrong, b.r.fpPer1000, b.r.msDetect, b.r.msTracked, b.r.cornerMedian);
    std::printf("\nsmoothing: %.2f frames of lag at 0.15 m/s; a still page's corner moves %.3f px a frame raw, %.3f smoothed\n",
                g_lagFrames, g_jitterRaw, g_jitterSmoothed);
    return 0;
}
