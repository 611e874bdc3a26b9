/*
 * Connects the video code to the registry, the asset database and the engine, and resets what it
 * shares between runs.
 */
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/video/register_types.h"
#include "platform/video/screen_recorder.h"
#include "platform/video/video_clip.h"
#include "platform/video/video_decoder.h"
#include "platform/video/video_player.h"
#include "platform/video/video_service.h"

namespace arbook {

void RegisterVideoTypes(Registry& registry) {
    // The clip is a property so that setting it goes through SetClip, which stops the old clip
    // first; the fields are written directly.
    registry.Class<VideoPlayer, Behaviour>("VideoPlayer")
        .Property("clip", &VideoPlayer::clip, &VideoPlayer::SetClip)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("loopPointReached", &VideoPlayer::loopPointReached)
        .Method("Prepare", &VideoPlayer::Prepare)
        .Method("Play", &VideoPlayer::Play)
        .Method("Pause", &VideoPlayer::Pause)
        .Method("Stop", &VideoPlayer::Stop);
    AssetDatabase::RegisterLoader<VideoClip>(&VideoClip::Load);
    Engine::Get().AddService(&VideoService::Get(), ServiceOrder::kVideo);
    ScreenRecorder::Install();
}

void ResetVideoStatics() {
    // Affects only decoders made from now on: a player with an open clip keeps the one it has.
    SetVideoDecoderFactory(nullptr);
    VideoService::Get().Reset();
}

}  // namespace arbook
