/*
 * Records the screen into a reserved gallery file for a set time. StartRecording reserves the file
 * and starts the recorder, with an empty path standing for failure; Record then waits, stops the
 * recorder and logs whether the video was saved.
 */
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

namespace {

// The gallery file a recording has started into; empty (the reason logged) where none could start.
std::filesystem::path StartRecording() {
    if (!Rendering::Backend().DrawsPixels()) {
        Log::Error("Recording Not Available on this Platform");
        return {};
    }
    const GallerySaveResult file = GallerySaver::ReserveFile("My Album", "video {0}.mp4");
    if (!file.ok) return {};
    std::string error;
    if (!ScreenRecorder::Start(file.path, error)) {
        Log::Error("Cannot record \"" + file.path.string() + "\": " + error);
        std::error_code ec;
        // The file was reserved before the recorder refused, so it is removed again; passing ec
        // keeps a failed removal from throwing.
        std::filesystem::remove(file.path, ec);
        return {};
    }
    Log::Info("Recording \"" + file.path.string() + "\"");
    return file.path;
}

}  // namespace

Routine VideoExporter::Record() {
    const std::filesystem::path file = StartRecording();
    if (file.empty()) {
        co_await EndOfFrame{};
        co_return;
    }
    // The recorder runs on its own while this routine sleeps; stopping it afterwards finishes the
    // file.
    co_await Seconds(recordSeconds);
    std::string error;
    if (ScreenRecorder::Stop(error))
        Log::Info("Saved video \"" + file.string() + "\"");
    else
        Log::Error("Cannot save the video \"" + file.string() + "\": " + error);
}

}  // namespace arbook
