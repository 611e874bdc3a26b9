/*
 * Start gathers the components and hides the image, then a single routine prepares the clip, plays
 * it and passes the player's texture to the image until playback stops. A finished clip and a
 * refused one both reach OnPlayComplete.
 */
#include "video360/video_player_ui.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "platform/video/video_player.h"

namespace arbook {

void VideoPlayerUI::Start() {
    videoPlayer = GetComponent<VideoPlayer>();
    audioSource = GetComponent<AudioSource>();
    output = GetComponent<RawImage>();
    if (output) output->SetEnabled(false);
    if (!videoPlayer) {
        Log::Error("VideoPlayerUI on \"" + gameObject()->name + "\" has no VideoPlayer");
        return;
    }
    StartRoutine(PlayVideo());
}

Routine VideoPlayerUI::PlayVideo() {
    videoPlayer->Prepare();
    Until prepared([this] { return !videoPlayer || PreparationOver(*videoPlayer); });
    co_await prepared;
    // A clip that cannot be played ends at once, so the scene still goes on.
    if (videoPlayer && videoPlayer->isPrepared()) {
        if (output) output->SetEnabled(true);
        videoPlayer->Play();
        if (audioSource) audioSource->Play();
        while (videoPlayer && videoPlayer->isPlaying()) {
            co_await EndOfFrame{};
            // The wait suspends the routine, so both references are tested again before use, and
            // the texture is fetched anew on each pass.
            if (output && videoPlayer) output->texture = videoPlayer->externalTexture();
        }
    }
    if (output) output->SetEnabled(false);
    OnPlayComplete.Invoke();
}

}  // namespace arbook
