/*
 * Plays a clip as a small state machine of flags and a clock. Prepare and Play only set flags and
 * register with the service; the service's later Advance opens the decoder, moves time_ on and
 * detects the end. ShowFrame takes time_ through the decoder to the output texture. Stop drops
 * decoder, frame and position together, so playing again means preparing again.
 */
#include "platform/video/video_player.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/video/video_service.h"

namespace arbook {

VideoPlayer::VideoPlayer() : output_(ExternalTexture::New("VideoPlayer")) {}

VideoPlayer::~VideoPlayer() { listed_.Leave(this); }

void VideoPlayer::SetClip(Ref<VideoClip> clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void VideoPlayer::Prepare() {
    if (prepared_ || preparing_ || !clip_) return;
    preparing_ = true;
    requestFrame_ = Time::frameCount;
    VideoService::Track(*this);
}

void VideoPlayer::Play() {
    if (!clip_) {
        Log::Warning("VideoPlayer on \"" + (gameObject() ? gameObject()->name : std::string("?")) +
                     "\" has no clip to play");
        return;
    }
    if (playing_ && !paused_) return;
    // A clip that ran out keeps time_ at its length, which is how a replay is told from a start at
    // a position chosen with SetTime.
    if (!playing_ && time_ >= clip_->length - Time::kEpsilon) time_ = 0;
    playing_ = true;
    paused_ = false;
    requestFrame_ = Time::frameCount;
    Prepare();
    // Prepare returns early for a player already prepared, such as one being resumed, so tracking
    // is requested here too.
    VideoService::Track(*this);
}

void VideoPlayer::Pause() {
    if (playing_) paused_ = true;
}

void VideoPlayer::Stop() {
    playing_ = paused_ = preparing_ = prepared_ = false;
    time_ = 0;
    decoder_.reset();
    frame_.reset();
    if (output_) output_->SetPixels(nullptr);
}

// Before preparation only the position is kept; the first ShowFrame after opening uses it. Without
// a clip the length is 0, and so is the time.
void VideoPlayer::SetTime(double seconds) {
    time_ = std::clamp(seconds, 0.0, length());
    if (prepared_) ShowFrame();
}

void VideoPlayer::OnEnable() {
    listed_.Join(this);
    VideoService::Track(*this);
    if (playOnAwake && clip_) Play();
}

void VideoPlayer::OnDisable() {
    listed_.Leave(this);
    Stop();
}

bool VideoPlayer::Open() {
    decoder_ = MakeVideoDecoder();
    std::string error;
    if (!decoder_->Open(*clip_, error)) {
        Log::Error("Video clip \"" + clip_->path + "\" cannot be played: " + error);
        decoder_.reset();
        return false;
    }
    frame_ = std::make_shared<VideoFrame>();
    return true;
}

void VideoPlayer::ShowFrame() {
    if (!decoder_ || !frame_) return;
    decoder_->Decode(time_, *frame_);
    std::string failure = decoder_->failure();
    if (!failure.empty()) {
        // A clip that breaks while playing ends the play, and says why, instead of holding its last frame.
        Log::Error("Video clip \"" + clip_->path + "\" cannot be played: " + failure);
        Stop();
        return;
    }
    output_->SetPixels(frame_->pixels);  // the same buffer again changes nothing
}

void VideoPlayer::Advance(float dt) {
    if (!clip_ || requestFrame_ == Time::frameCount) return;
    if (preparing_) {
        // Preparing takes this frame; playing goes on from the next.
        preparing_ = false;
        if (!Open()) {
            playing_ = paused_ = false;
            return;
        }
        prepared_ = true;
        ShowFrame();
        return;
    }
    if (!prepared_ || !playing_ || paused_) return;
    time_ += dt;
    if (time_ < clip_->length - Time::kEpsilon) {
        ShowFrame();
        return;
    }
    if (isLooping) {
        // With a length of 10, a time of 10.5 goes on at 0.5. A time just short of 10 also gets
        // here and fmod leaves it as it is, so the next line snaps it to 0.
        time_ = std::fmod(time_, clip_->length);
        if (clip_->length - time_ < Time::kEpsilon) time_ = 0;
    } else {
        time_ = clip_->length;
        playing_ = false;
    }
    ShowFrame();
    if (!prepared_) return;  // the clip broke at its end
    // Comes last, so listeners see the settled time and flags and may call Play or Stop without
    // this step overwriting the result.
    loopPointReached.Invoke();
}

}  // namespace arbook
