#include "capture/video_exporter.h"

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/device/gallery_saver.h"
#include "platform/render/rendering.h"
#include "platform/video/screen_recorder.h"

namespace arbook {

void VideoExporter::Awake() {
    Instance = Ref<VideoExporter>(this);
    if (camera) camera->SetEnabled(false);
}

Routine VideoExporter::Record() {
    if (!Rendering::Backend().DrawsPixels()) {
        Log::Error("Recording Not Available on this Platform");
        co_await EndOfFrame{};
        co_return;
    }
    const GallerySaveResult file = GallerySaver::ReserveFile("My Album", "video {0}.mp4");
    if (!file.ok) {
        co_await EndOfFrame{};
        co_return;
    }
    std::string error;
    if (!ScreenRecorder::Start(file.path, error)) {
        Log::Error("Cannot record \"" + file.path.string() + "\": " + error);
        std::error_code ec;
        std::filesystem::remove(file.path, ec);
        co_await EndOfFrame{};
        co_return;
    }
    Log::Info("Recording \"" + file.path.string() + "\"");
    co_await Seconds(recordSeconds);
    if (ScreenRecorder::Stop(error))
        Log::Info("Saved video \"" + file.path.string() + "\"");
    else
        Log::Error("Cannot save the video \"" + file.path.string() + "\": " + error);
}

}  // namespace arbook
