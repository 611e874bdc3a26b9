/*
 * Connects the video folder to the engine: scene data and scripts reach VideoPlayer through the
 * registry, clips through the asset loader, and the per-frame work through services and a draw
 * source.
 */
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/video/register_types.h"
#include "platform/video/screen_recorder.h"
#include "platform/video/video_clip.h"
#include "platform/video/video_decoder.h"
#include "platform/video/video_player.h"
#include "platform/video/video_screen_draw.h"
#include "platform/video/video_service.h"

namespace arbook {

void RegisterVideoTypes(Registry& registry) {
    // The numbers must match the order of the enumerators in VideoRenderMode.
    registry.Enum<VideoRenderMode>({{"CameraFarPlane", 0}, {"APIOnly", 1}});
    // clip is a property rather than a field so that assigning it runs SetClip, which stops the
    // old clip first.
    registry.Class<VideoPlayer, Behaviour>("VideoPlayer")
        .Property("clip", &VideoPlayer::clip, &VideoPlayer::SetClip)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("loopPointReached", &VideoPlayer::loopPointReached)
        .Field("renderMode", &VideoPlayer::renderMode)
        .Field("targetCamera", &VideoPlayer::targetCamera)
        .Method("Prepare", &VideoPlayer::Prepare)
        .Method("Play", &VideoPlayer::Play)
        .Method("Pause", &VideoPlayer::Pause)
        .Method("Stop", &VideoPlayer::Stop);
    AssetDatabase::RegisterLoader<VideoClip>(&VideoClip::Load);
    Engine::Get().AddService(&VideoService::Get(), ServiceOrder::kVideo);
    ScreenRecorder::Install();
    InstallVideoScreenDraws();
}

void ResetVideoStatics() {
    // Affects decoders made from now on; a player keeps the one it has already opened.
    SetVideoDecoderFactory(nullptr);
    VideoService::Get().Reset();
}

}  // namespace arbook
