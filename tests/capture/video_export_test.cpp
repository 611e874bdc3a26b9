// The video exporter where the renderer draws real pixels: a request records the screen into the gallery for
// its seconds, each request into a new file. (Where it cannot record, capture_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>

#include "capture/video_exporter.h"
#include "gl_app_test.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/device/gallery_saver.h"
#include "platform/routines/routine_scheduler.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class VideoExport : public GlAppTest {};

TEST_F(VideoExport, ARequestRecordsTheScreenIntoANewGalleryFile) {
    TempDir dir;
    GallerySaver::SetPicturesFolder(dir.path());
    Screen::SetSize(64, 48);
    auto camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.9f, 0.2f, 0.1f, 1};
    auto exporter = GameObject::Create("Exporter")->AddComponent<VideoExporter>();
    exporter->recordSeconds = 0.5f;
    for (const char* name : {"video 1.mp4", "video 2.mp4"}) {
        auto handle = RoutineScheduler::Run(exporter->Record(), nullptr);
        Seconds(0.3f);
        EXPECT_TRUE(handle.IsRunning());
        Seconds(0.4f);
        EXPECT_FALSE(handle.IsRunning());
        const auto file = dir.path() / "My Album" / name;
        std::error_code ec;
        EXPECT_GT(std::filesystem::file_size(file, ec), 0u) << file;
        EXPECT_EQ(Log::Count(LogLevel::Info, "Saved video \"" + file.string() + "\""), 1);
    }
    EXPECT_EQ(Log::Count(LogLevel::Error, "Recording Not Available on this Platform"), 0);
    GallerySaver::Reset();
}

}  // namespace
