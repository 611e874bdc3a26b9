#include "capture/video_exporter.h"

#include "platform/core/log.h"

namespace arbook {

void VideoExporter::Awake() {
    Instance = Ref<VideoExporter>(this);
    if (camera) camera->SetEnabled(false);
}

Routine VideoExporter::Record() {
    Log::Error("Recording Not Available on this Platform");
    co_await EndOfFrame{};
}

}  // namespace arbook
