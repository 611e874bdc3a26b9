/*
 * Recognises pages on a worker thread and reports the newest usable result as targets. Track
 * passes a frame to Hand, whose posted job turns it into upright grey, runs tracker_ on it and
 * leaves the pages in result_; Track then copies them to latest_ and builds its targets from
 * there. mutex_ guards the results, the flags and the generation, while tracker_ is touched only
 * in posted jobs. Stopped, Destroyed and DatabaseChanged raise the generation, which makes results
 * of earlier frames stale.
 */
#include "platform/tracker/image_backend.h"

#include <opencv2/imgproc.hpp>

#include "platform/core/log.h"
#include "platform/tracker/tracker.h"

namespace arbook {

ImageTrackerBackend::ImageTrackerBackend(bool lockstep)
    : lockstep_(lockstep), worker_(std::make_unique<Worker>("image tracker")) {
    worker_->Post([] { cv::setNumThreads(1); });  // one core: the main thread keeps the others
}

ImageTrackerBackend::~ImageTrackerBackend() { worker_.reset(); }

ImageTrackerBackend* ImageTrackerBackend::Current() {
    return dynamic_cast<ImageTrackerBackend*>(&Tracker::Instance().Backend());
}

void ImageTrackerBackend::Started() {}

void ImageTrackerBackend::Stopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A frame may still be in work; its result will carry the old generation, so Track drops it
    // instead of bringing back pages cleared here.
    ++generation_;
    latest_.clear();
    latestFrame_ = {};
    worker_->Post([this] { tracker_.Forget(); });
}

void ImageTrackerBackend::Destroyed() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    latest_.clear();
    latestFrame_ = {};
}

void ImageTrackerBackend::DatabaseChanged(const TrackerDatabase& database) {
    std::vector<std::shared_ptr<const PageModel>> models;
    std::vector<std::string> names;
    for (const TargetDefinition& t : database.targets()) {
        std::shared_ptr<const PageModel> model = t.model;
        if (!model) {
            // The name is part of the key because it is built into the model: two targets sharing
            // one picture need a model each.
            const std::string key = t.imagePath.string() + "|" + t.name;
            auto it = modelCache_.find(key);
            if (it == modelCache_.end()) {
                auto built = std::make_shared<PageModel>();
                std::string error;
                cv::Mat picture = t.imagePath.empty() ? cv::Mat() : ReadPicture(t.imagePath.string());
                if (picture.empty()) {
                    Log::Error("Tracker data \"" + t.file + "\": page \"" + t.name + "\": its picture \"" +
                               t.imagePath.string() + "\" cannot be read; the page cannot be recognised");
                    built.reset();
                } else if (!BuildPageModel(picture, t.name, cv::Size2f(t.size.x, t.size.y), *built, error)) {
                    Log::Error("Tracker data \"" + t.file + "\": " + error + "; the page cannot be recognised");
                    built.reset();
                }
                // A failed build is stored as null, so a bad picture is read and logged once, not
                // at every database change.
                it = modelCache_.emplace(key, built).first;
            }
            model = it->second;
        }
        if (!model) continue;
        models.push_back(model);
        names.push_back(t.name);
    }
    // Taken only now, so that slow model building does not keep the worker from publishing. The
    // job below is posted under the lock, as Hand's are, so jobs are posted in the order of their
    // generations.
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    latest_.clear();
    latestFrame_ = {};
    pages_ = names;
    worker_->Post([this, models = std::move(models)]() mutable { tracker_.SetPages(std::move(models)); });
}

std::vector<std::string> ImageTrackerBackend::Pages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pages_;
}

void ImageTrackerBackend::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !busy_; });
}

// The caller holds mutex_ and has seen busy_ false: there is one result slot, so one frame is in
// work at a time.
void ImageTrackerBackend::Hand(const TrackerFrame& frame) {
    busy_ = true;
    ++handedOver_;
    const std::uint64_t generation = generation_;
    worker_->Post([this, frame, generation] {
        const PixelBuffer& px = *frame.pixels;
        const int type = px.format() == PixelFormat::RGBA8 ? CV_8UC4 : px.format() == PixelFormat::RGB8 ? CV_8UC3 : CV_8UC1;
        // Wraps the frame's own pixels without copying. The grey case clones them because the flip
        // below works in place and would otherwise write into the frame.
        cv::Mat image(px.height(), px.width(), type, const_cast<std::uint8_t*>(px.data()), px.stride());
        cv::Mat grey;
        if (type == CV_8UC4) cv::cvtColor(image, grey, cv::COLOR_RGBA2GRAY);
        else if (type == CV_8UC3) cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
        else grey = image.clone();
        if (px.rowOrder() == RowOrder::BottomUp) cv::flip(grey, grey, 0);
        const CameraIntrinsics cam = frame.intrinsics.known()
                                         ? frame.intrinsics
                                         : CameraIntrinsics::FromFieldOfView(px.width(), px.height(), 60);
        // The smoother's clock: the frame's own time, or frames at a nominal 30 per second.
        const double t = frame.timestamp > 0 ? frame.timestamp : static_cast<double>(frame.index) / 30.0;
        // Runs without the lock, so Track can go on reporting latest_ meanwhile.
        std::vector<TrackedPage> pages = tracker_.Process(grey, t, cam);
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = std::move(pages);
        resultFrame_ = frame;
        resultGeneration_ = generation;
        fresh_ = true;
        busy_ = false;
        done_.notify_all();
    });
}

bool ImageTrackerBackend::Track(const TrackerFrame& frame, const TrackerDatabase& database, TrackingResult& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto takeFresh = [&] {
        if (!fresh_) return;
        fresh_ = false;
        // For example, a frame handed over at generation 4 is dropped if Stopped has since made it
        // 5.
        if (resultGeneration_ != generation_) return;
        latest_ = result_;
        latestFrame_ = resultFrame_;
    };
    if (lockstep_) {
        // Fixed steps: this frame's own result, every frame the same.
        done_.wait(lock, [this] { return !busy_; });
        if (!frame.empty()) {
            Hand(frame);
            // Waiting releases the lock, which the job needs to publish its result.
            done_.wait(lock, [this] { return !busy_; });
        }
        takeFresh();
    } else {
        // Real time: the newest result there is, with the frame it came from, and this frame to the worker
        // when it is free.
        takeFresh();
        if (frame.empty()) {
            // Nothing to look at: the last result stands.
        } else if (!busy_) {
            Hand(frame);
        } else {
            // Dropped, not queued, so results never fall behind by a backlog.
            ++skipped_;
        }
    }
    out.seen = latestFrame_;
    out.targets.clear();
    for (const TrackedPage& p : latest_) {
        // Matched by name, since page indices skip targets without a model: of A, B and C with B
        // unreadable, C is page 1 but target 2.
        const TargetDefinition* def = database.Find(p.name);
        if (!def) continue;
        TrackedTarget t;
        t.id = def->id;
        t.name = def->name;
        t.pose = p.pose;
        t.nativeHandle = static_cast<std::uint64_t>(def->id);
        out.targets.push_back(std::move(t));
    }
    return true;
}

}  // namespace arbook
