#pragma once
// The image-recognition backend: the tracker's backend when a real (or synthetic) camera feeds it. It finds
// the loaded pages in the camera frame's pixels with the image tracker (image_tracker.h), on a worker thread:
// Track hands the frame over and hands back the newest finished result, so the frame never waits for
// recognition (results are one frame behind). In lockstep (headless runs, where game time outruns the
// clock) each step waits for the previous frame's result, so runs are repeatable.
//
// Pages come from the loaded tracker data: a built file carries each page's model; a plain tracker data file
// names pictures, which are read and modelled on load (a page too plain to track is refused with its score).
// Poses are camera-relative (the AR camera sits at the world's origin), in page_pose.h's conventions.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/worker.h"
#include "platform/tracker/image_tracker.h"
#include "platform/tracker/tracker_backend.h"

namespace arbook {

class ImageTrackerBackend : public TrackerBackend {
public:
    explicit ImageTrackerBackend(bool lockstep = false);
    ~ImageTrackerBackend() override;

    // The current backend if it is this kind, else null.
    static ImageTrackerBackend* Current();

    std::string Name() const override { return "image"; }
    void Started() override;
    void Stopped() override;
    void Destroyed() override;
    void DatabaseChanged(const TrackerDatabase& database) override;
    bool Track(const TrackerFrame& frame, const TrackerDatabase& database, TrackingResult& out) override;

    // The pages the tracker can recognise now (names, in load order).
    std::vector<std::string> Pages() const;
    // Wait until the worker has finished everything handed to it (tests).
    void Drain();
    // Frames handed to the worker, and frames that were not, because it was still busy.
    std::uint64_t FramesHandedOver() const { return handedOver_; }
    std::uint64_t FramesSkipped() const { return skipped_; }

private:
    void Hand(const TrackerFrame& frame);

    bool lockstep_;
    std::map<std::string, std::shared_ptr<const PageModel>> modelCache_;  // picture path -> model
    std::vector<std::string> pages_;
    std::uint64_t generation_ = 0;   // bumped whenever what the worker's results mean changes
    std::uint64_t handedOver_ = 0, skipped_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool busy_ = false;
    bool fresh_ = false;
    std::uint64_t resultGeneration_ = 0;
    std::vector<TrackedPage> result_;   // the worker's newest
    TrackerFrame resultFrame_;          // the frame it was found in
    std::vector<TrackedPage> latest_;   // what Track reports
    TrackerFrame latestFrame_;          // the frame that holds it

    ImageTracker tracker_;  // used on the worker only
    // Last: it goes first on destruction, finishing its jobs while everything they touch still exists.
    std::unique_ptr<Worker> worker_;
};

}  // namespace arbook
