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
//
// Real photographs (below): recognition among 20 and among 100 pages, wrong page, the corner error of the
// tracker's corners (corner50/95) beside that of the app's pose (PoseFromCorners, then the page's corners
// projected back: pose50/95), and the processor time of one detection on a 640x480 and a 1280x960 frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/image_tracker.h"
#include "platform/tracker/page_aligner.h"
#include "platform/tracker/page_art.h"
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

// ---- Real photographs ----------------------------------------------------------------------------------------
// Public test pictures of a Debian package (opencv-doc) made into printed pages: each picture a page, the wider
// ones split into their left and right halves (two portrait pages); the second picture of a stereo or sequence
// pair, and all but one of the calibration series, are left out, since a book would not print them as two pages.
// Every view is one camera frame with a known pose (so a known homography), recognised afresh (no tracking):
// scale from half to four times the stored model's width (the larger ones on a 1280x960 camera, close and
// sharp), tilts of 45 and 60 degrees, a third of the page in view, blur, noise with JPEG. Where the pictures are
// missing (CI does not install opencv-doc) the benchmark skips with a message.
const char* const kPhotoFolder = "/usr/share/doc/opencv-doc/examples/data";

struct PhotoBook {
    std::map<std::string, SyntheticCamera::PagePicture> pictures;  // the pictures the camera films, full size
    std::vector<std::shared_ptr<const PageModel>> models;
    std::vector<std::string> names;  // in page order; photographs first
    int photographs = 0;
    std::vector<std::string> refused;  // photographs the build refused, with the reason
};

const PhotoBook& Photos() {
    static const PhotoBook book = [] {
        PhotoBook b;
        const std::set<std::string> skip{"aero3.jpg", "aloeR.jpg", "aloeGT.png", "basketball2.png", "Blender_Suzanne2.jpg",
                                          "box_in_scene.png", "chessboard.png", "ela_modified.jpg", "graf3.png",
                                          "gradient.png", "imageTextR.png", "leuvenB.jpg", "mask.png", "notes.png",
                                          "right.jpg", "rubberwhale2.png", "templ.png", "tmpl.png"};
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(kPhotoFolder, ec)) {
            const std::string name = e.path().filename().string(), ext = e.path().extension().string();
            if ((ext != ".jpg" && ext != ".png") || skip.count(name)) continue;
            // The calibration series: one of its pictures only.
            if ((name.rfind("left", 0) == 0 || name.rfind("right", 0) == 0) && name != "left01.jpg" && name != "left.jpg")
                continue;
            files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        const auto add = [&](const cv::Mat& picture, const std::string& name) {
            const cv::Size2f metres(0.2f, 0.2f * picture.rows / picture.cols);
            auto model = std::make_shared<PageModel>();
            std::string error;
            if (!BuildPageModel(picture, name, metres, *model, error)) {
                b.refused.push_back(error);
                return false;
            }
            b.pictures[name] = {picture, metres};
            b.models.push_back(model);
            b.names.push_back(name);
            return true;
        };
        for (const auto& f : files) {
            const cv::Mat picture = ReadPicture(f.string());
            if (picture.empty() || std::min(picture.cols, picture.rows) < 190) continue;
            const std::string stem = f.stem().string();
            if (picture.cols >= 600 && picture.cols > picture.rows) {
                const int half = picture.cols / 2;
                b.photographs += add(picture(cv::Rect(0, 0, half, picture.rows)).clone(), stem + "-left") ? 1 : 0;
                b.photographs += add(picture(cv::Rect(half, 0, half, picture.rows)).clone(), stem + "-right") ? 1 : 0;
            } else {
                b.photographs += add(picture, stem) ? 1 : 0;
            }
        }
        // A book of 100 pages: the rest are drawn pages.
        const std::size_t refused = b.refused.size();
        for (std::uint32_t seed = 5000; b.names.size() < 100; ++seed) add(DrawPageArt(seed), "Drawn" + std::to_string(seed));
        b.refused.resize(refused);
        return b;
    }();
    return book;
}

enum class ViewKind { Plain, Small, Large2, Large3, Large4, Tilt45, Tilt60, Tilt60Side, Third, Blur, Noise };
const std::vector<std::pair<ViewKind, const char*>> kViewKinds{
    {ViewKind::Plain, "plain"},       {ViewKind::Small, "half size"},   {ViewKind::Large2, "2x larger"},
    {ViewKind::Large3, "3x larger"},  {ViewKind::Large4, "4x larger"},  {ViewKind::Tilt45, "tilt 45"},
    {ViewKind::Tilt60, "tilt 60"},    {ViewKind::Tilt60Side, "tilt 60 side"}, {ViewKind::Third, "a third in view"},
    {ViewKind::Blur, "blur"},         {ViewKind::Noise, "noise+jpeg"}};

struct PhotoView {
    std::string page;
    ViewKind kind;
    SyntheticPose pose;
    bool hd = false;  // filmed by the 1280x960 camera
};

// Share of the page (placed by its corners) inside a frame of this size.
double ShareInView(const std::array<cv::Point2f, 4>& c, cv::Size frame) {
    std::vector<cv::Point2f> quad(c.begin(), c.end()), rect{{0, 0}, {float(frame.width), 0},
                                                              {float(frame.width), float(frame.height)}, {0, float(frame.height)}};
    std::vector<cv::Point2f> inter;
    const double area = std::abs(cv::contourArea(quad));
    return area > 0 ? cv::intersectConvexConvex(quad, rect, inter) / area : 0;
}

PhotoView MakeView(const std::string& page, ViewKind kind, cv::Size2f metres, int modelWidth, cv::RNG& rng) {
    PhotoView v{page, kind, {}, false};
    double scale = rng.uniform(0.8, 1.25), tiltX = rng.uniform(-15.0, 15.0), tiltY = rng.uniform(-15.0, 15.0);
    const bool tilted = kind == ViewKind::Tilt45 || kind == ViewKind::Tilt60 || kind == ViewKind::Tilt60Side;
    // A turn in the page's plane; small on tilted views, where it would add to the tilt.
    const double turn = tilted ? rng.uniform(-8.0, 8.0) : rng.uniform(-25.0, 25.0);
    switch (kind) {
        case ViewKind::Small: scale = 0.5; break;
        case ViewKind::Large2: scale = 2, v.hd = true; break;
        case ViewKind::Large3: scale = 3, v.hd = true; break;
        case ViewKind::Large4: scale = 4, v.hd = true; break;
        case ViewKind::Tilt45: tiltX = rng.uniform(0.0, 1.0) < 0.5 ? -45 : 45, tiltY = 0; break;
        case ViewKind::Tilt60: tiltX = rng.uniform(0.0, 1.0) < 0.5 ? -60 : 60, tiltY = 0; break;
        case ViewKind::Tilt60Side: tiltY = rng.uniform(0.0, 1.0) < 0.5 ? -60 : 60, tiltX = 0; break;
        case ViewKind::Third: scale = 1.1; break;
        default: break;
    }
    const cv::Size frame = v.hd ? cv::Size(1280, 960) : cv::Size(640, 480);
    const CameraIntrinsics cam = CameraIntrinsics::FromFieldOfView(frame.width, frame.height, 60);
    // The distance at which the page's width is `scale` times the stored model's.
    v.pose.position = Vec3(0, 0, static_cast<float>(cam.fx * metres.width / (scale * modelWidth)));
    v.pose.rotation = Vec3(static_cast<float>(-90 + tiltX), static_cast<float>(turn), static_cast<float>(tiltY));
    // A little off centre; a third in view: slid sideways until only a third is left in the frame.
    const float z = v.pose.position.z;
    v.pose.position.x = static_cast<float>(rng.uniform(-0.08, 0.08) * z);
    v.pose.position.y = static_cast<float>(rng.uniform(-0.06, 0.06) * z);
    // A tilted page is moved back until most of it is in view (seen close, its near edge leaves the frame).
    for (int i = 0; tilted && i < 30; ++i) {
        const Mat4 pose = math::TRS(v.pose.position, math::Euler(v.pose.rotation), Vec3(1));
        if (ShareInView(ProjectPageCorners(pose, metres, cam), frame) >= 0.8) break;
        v.pose.position *= 1.08f;
    }
    if (kind == ViewKind::Third) {
        const float side = rng.uniform(0.0, 1.0) < 0.5 ? -1.0f : 1.0f;
        double lo = 0, hi = 2.0 * z;
        for (int i = 0; i < 40; ++i) {
            const double mid = 0.5 * (lo + hi);
            v.pose.position.x = static_cast<float>(side * mid);
            const Mat4 pose = math::TRS(v.pose.position, math::Euler(v.pose.rotation), Vec3(1));
            (ShareInView(ProjectPageCorners(pose, metres, cam), frame) > 1.0 / 3 ? lo : hi) = mid;
        }
    }
    return v;
}

// This thread's processor time: detection times that hold on a busy machine.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct PhotoTally {
    int views = 0, found = 0, wrong = 0;
    std::vector<double> trackerCorner, poseCorner, ms, msHd;
    std::map<std::string, std::pair<int, int>> byKind;  // kind -> (found, views)
};
std::map<std::string, PhotoTally> g_photoReports;

void PhotoRecognition(benchmark::State& state, int pages, int viewsPerPage) {
    cv::setNumThreads(1);
    if (!std::filesystem::exists(kPhotoFolder)) {
        state.SkipWithError((std::string("no test photographs: install opencv-doc (") + kPhotoFolder + ")").c_str());
        return;
    }
    const PhotoBook& book = Photos();
    // The pages shown: photographs only, spread over the book's photographs.
    std::vector<std::string> shown;
    const int photographs = std::min(pages, book.photographs);
    for (int i = 0; i < photographs; ++i) shown.push_back(book.names[i * book.photographs / photographs]);
    std::vector<std::shared_ptr<const PageModel>> models;
    std::set<std::string> inBook(shown.begin(), shown.end());
    for (std::size_t i = 0; i < book.names.size() && static_cast<int>(inBook.size()) < pages; ++i) inBook.insert(book.names[i]);
    for (std::size_t i = 0; i < book.names.size(); ++i)
        if (inBook.count(book.names[i])) models.push_back(book.models[i]);

    cv::RNG rng(static_cast<std::uint64_t>(pages) * 31 + 7);
    std::vector<PhotoView> views;
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (int k = 0; k < viewsPerPage; ++k) {
            const auto kind = kViewKinds[(i * viewsPerPage + k) % kViewKinds.size()].first;
            const auto model = std::find_if(book.models.begin(), book.models.end(), [&](const auto& m) { return m->name == shown[i]; });
            views.push_back(MakeView(shown[i], kind, book.pictures.at(shown[i]).metres, (*model)->imageSize().width, rng));
        }
    // One script per camera (each view half a second of its own), so every view is one frame of it.
    const auto cameraFor = [&](bool hd, bool noisy) {
        SyntheticScript s;
        s.seed = hd ? 41 : 42, s.backdrop = 9, s.size = hd ? cv::Size(1280, 960) : cv::Size(640, 480);
        s.noise = noisy ? 8 : 2, s.jpeg = noisy ? 50 : 90, s.lighting = noisy ? 0.3 : 0.05;
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (views[i].hd != hd || (views[i].kind == ViewKind::Noise) != noisy) continue;
            SyntheticPose a = views[i].pose, b = a;
            a.at = static_cast<double>(i), b.at = i + 0.5;
            s.pages.push_back({views[i].page, {a, b}});
        }
        return SyntheticCamera(s, book.pictures);
    };
    const SyntheticCamera plain = cameraFor(false, false), noisy = cameraFor(false, true), hd = cameraFor(true, false);
    PhotoTally tally;
    for (auto _ : state) {
        ImageTracker tracker;
        tracker.SetPages(models);
        tally = {};
        for (std::size_t i = 0; i < views.size(); ++i) {
            const PhotoView& v = views[i];
            const SyntheticCamera& camera = v.hd ? hd : v.kind == ViewKind::Noise ? noisy : plain;
            std::vector<SyntheticTruth> truth;
            cv::Mat grey;
            cv::cvtColor(camera.Render(i + 0.25, i, &truth), grey, cv::COLOR_BGR2GRAY);
            if (v.kind == ViewKind::Blur) cv::GaussianBlur(grey, grey, cv::Size(), 2.0);
            if (truth.size() != 1) continue;
            tracker.Forget();
            const double start = ThreadCpuMs();
            const auto seen = tracker.Process(grey, 0, camera.intrinsics());
            (v.hd ? tally.msHd : tally.ms).push_back(ThreadCpuMs() - start);
            ++tally.views;
            const std::string kind = kViewKinds[static_cast<int>(v.kind)].second;
            ++tally.byKind[kind].second;
            for (const TrackedPage& p : seen) {
                if (p.name != v.page) {
                    ++tally.wrong;
                    continue;
                }
                ++tally.found;
                ++tally.byKind[kind].first;
                tally.trackerCorner.push_back(CornerError(p.rawCorners, truth[0].corners));
                const cv::Size2f metres = book.pictures.at(v.page).metres;
                tally.poseCorner.push_back(CornerError(ProjectPageCorners(p.pose, metres, camera.intrinsics()), truth[0].corners));
            }
        }
    }
    state.counters["recognised_pct"] = tally.views ? 100.0 * tally.found / tally.views : 0;
    state.counters["wrong_pct"] = tally.views ? 100.0 * tally.wrong / tally.views : 0;
    state.counters["views"] = tally.views;
    g_photoReports[std::to_string(pages) + " pages (" + std::to_string(photographs) + " photographs shown)"] = tally;
}

void BM_Ours_Photos20Pages(benchmark::State& s) { PhotoRecognition(s, 20, 11); }
void BM_Ours_Photos100Pages(benchmark::State& s) { PhotoRecognition(s, 100, 4); }
BENCHMARK(BM_Ours_Photos20Pages)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_Photos100Pages)->Iterations(1)->Unit(benchmark::kSecond);

void PrintPhotoReports() {
    if (g_photoReports.empty()) return;
    std::printf("\nreal photographs (%s), one frame per view, recognised afresh\n", kPhotoFolder);
    for (const std::string& r : Photos().refused) std::printf("  refused: %s\n", r.c_str());
    std::printf("%-36s %6s %8s %7s %10s %10s %10s %10s %9s %9s\n", "", "views", "recog%", "wrong%", "corner50",
                "corner95", "pose50", "pose95", "ms 640", "ms 1280");
    for (const auto& [label, t] : g_photoReports) {
        std::printf("%-36s %6d %8.2f %7.2f %10.3f %10.3f %10.3f %10.3f %9.2f %9.2f\n", label.c_str(), t.views,
                    t.views ? 100.0 * t.found / t.views : 0, t.views ? 100.0 * t.wrong / t.views : 0,
                    Quantile(t.trackerCorner, 0.5), Quantile(t.trackerCorner, 0.95), Quantile(t.poseCorner, 0.5),
                    Quantile(t.poseCorner, 0.95), Quantile(t.ms, 0.5), Quantile(t.msHd, 0.5));
        std::string kinds = "   by view:";
        for (const auto& [kind, fv] : t.byKind) kinds += " " + kind + " " + std::to_string(fv.first) + "/" + std::to_string(fv.second) + ";";
        std::printf("%s\n", kinds.c_str());
    }
}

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
    PrintPhotoReports();
    return 0;
}
