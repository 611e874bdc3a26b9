/*
 * Opens cameras through a replaceable backend and shares each open one between its readers.
 * Cameras::Open settles the device name, then returns the live feed for it or opens a source and
 * wraps it in a new feed. Readers call FrameFor with a frame number, and the first call for a new
 * number reads the source.
 */
#include "platform/core/camera_frame.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace arbook {

namespace {

class NoCameras : public CameraBackend {
public:
    std::vector<CameraDeviceInfo> Devices() override { return {}; }
    std::unique_ptr<CameraSource> Open(const std::string& device, int, int, std::string& error) override {
        error = "no camera device \"" + device + "\"";
        return nullptr;
    }
};

std::unique_ptr<CameraBackend>& Current() {
    static std::unique_ptr<CameraBackend> backend = std::make_unique<NoCameras>();
    return backend;
}

// Open feeds by device name, held weakly: a feed closes when its last reader lets go.
std::map<std::string, std::weak_ptr<CameraFeed>>& OpenFeeds() {
    static std::map<std::string, std::weak_ptr<CameraFeed>> feeds;
    return feeds;
}

}  // namespace

CameraIntrinsics CameraIntrinsics::FromFieldOfView(int width, int height, float verticalDegrees) {
    CameraIntrinsics k;
    // The negated range refuses NaN too; the zeroed result is not known().
    if (width < 1 || height < 1 || !(verticalDegrees > 0 && verticalDegrees < 180)) return k;
    // Half the height over the tangent of half the angle: 480 rows at 60 degrees give 240 / tan(30
    // degrees), about 415.7 pixels.
    const float f = 0.5f * static_cast<float>(height) / std::tan(verticalDegrees * 3.14159265f / 360.0f);
    k.fx = k.fy = f;
    k.cx = 0.5f * static_cast<float>(width);
    k.cy = 0.5f * static_cast<float>(height);
    return k;
}

CameraIntrinsics CameraSource::intrinsics() const { return CameraIntrinsics::FromFieldOfView(width(), height(), 60); }

CameraFeed::CameraFeed(std::string device, std::unique_ptr<CameraSource> source)
    : device_(std::move(device)), source_(std::move(source)) {}

CameraFeed::~CameraFeed() {
    if (source_) source_->Close();
}

const CameraFrame* CameraFeed::FrameFor(std::uint64_t sequence) {
    // Without askedAny_, a first request for 0 would match the initial asked_ and never read.
    if (askedAny_ && sequence == asked_) return lastOk_ ? &last_ : nullptr;
    askedAny_ = true;
    asked_ = sequence;
    CameraFrame next;
    // delivered_ moves only on success, so after a failed read the next new sequence asks for the
    // same number again.
    lastOk_ = source_->Read(delivered_ + 1, next) && !next.empty();
    if (!lastOk_) return nullptr;
    next.index = ++delivered_;
    if (!next.intrinsics.known()) next.intrinsics = source_->intrinsics();
    // Overwrites the frame that earlier returned pointers refer to.
    last_ = std::move(next);
    return &last_;
}

CameraBackend& Cameras::Backend() { return *Current(); }

void Cameras::SetBackend(std::unique_ptr<CameraBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_unique<NoCameras>();
    OpenFeeds().clear();
}

std::vector<CameraDeviceInfo> Cameras::devices() { return Current()->Devices(); }

std::shared_ptr<CameraFeed> Cameras::Open(const std::string& device, int requestedWidth, int requestedHeight,
                                          std::string& error) {
    std::string name = device;
    if (name.empty()) {
        auto list = devices();
        if (list.empty()) {
            error = "there is no camera device";
            return nullptr;
        }
        name = list.front().name;
    }
    auto& feeds = OpenFeeds();
    // A shared feed keeps the size its first opener requested; this call's sizes are ignored.
    if (auto it = feeds.find(name); it != feeds.end())
        if (auto feed = it->second.lock()) return feed;
    auto source = Current()->Open(name, requestedWidth, requestedHeight, error);
    if (!source) return nullptr;
    if (!source->Open(error)) return nullptr;
    auto feed = std::make_shared<CameraFeed>(name, std::move(source));
    feeds[name] = feed;
    return feed;
}

}  // namespace arbook
