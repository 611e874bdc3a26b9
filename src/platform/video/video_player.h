#pragma once
// VideoPlayer: plays a video clip by game time.
//
//   Prepare()   opens the clip; it reports isPrepared from the next frame on (never without a clip, or
//               when the decoder cannot open it: one error is logged).
//   Play()      plays (preparing first when needed); isPlaying is true from the call until the clip's end
//               (unless isLooping), Stop(), or the player is disabled. Play after the end starts over.
//   Stop()      ends playing, rewinds to 0 and releases the clip: it must be prepared again.
//   texture()   the current frame while prepared (null otherwise).
//   externalTexture()  the texture renderers and UI draw the video with: it holds the decoded frame's
//               pixels (no copy) and changes only when the decoder hands a new picture.
// Playing advances once per frame (the video service, frame step 5), never in the frame it started.
// Disabling the player (or its object) stops it; a Prepare asked for while disabled is done once enabled.
//   renderMode  where the picture goes by itself: APIOnly (default) nowhere, it is read through texture() /
//               externalTexture(); CameraFarPlane behind everything its camera draws, filling the camera's
//               area with the aspect kept (the overflow cropped evenly). The camera is `targetCamera`, or with
//               none the screen (the last camera that draws on it, or the screen alone when no camera does).
#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/enabled_list.h"
#include "platform/core/event_list.h"
#include "platform/render/external_texture.h"
#include "platform/video/video_clip.h"
#include "platform/video/video_decoder.h"

namespace arbook {

class Camera;

enum class VideoRenderMode { CameraFarPlane, APIOnly };

class VideoPlayer : public Behaviour {
public:
    bool isLooping = false;
    bool playOnAwake = false;  // play whenever it becomes enabled
    EventList loopPointReached;  // the clip reached its end (every lap when looping)
    VideoRenderMode renderMode = VideoRenderMode::APIOnly;
    Ref<Camera> targetCamera;

    Ref<VideoClip> clip() const { return clip_; }
    // A different clip stops what plays now.
    void SetClip(Ref<VideoClip> clip);

    void Prepare();
    bool isPrepared() const { return prepared_; }
    // A Prepare (or Play) is under way: false again once prepared, once the decoder refused the clip, or
    // after Stop. Waiting for "prepared or no longer preparing" therefore never waits forever.
    bool isPreparing() const { return preparing_; }
    void Play();
    void Pause();
    void Stop();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    double time() const { return time_; }
    // Jump within the clip (clamped to its length).
    void SetTime(double seconds);
    std::int64_t frame() const { return frame_ ? frame_->index : 0; }
    double length() const { return clip_ ? clip_->length : 0; }
    std::shared_ptr<const VideoFrame> texture() const { return frame_; }
    const Ref<ExternalTexture>& externalTexture() const { return output_; }
    VideoPlayer();
    ~VideoPlayer() override;

    void OnEnable() override;
    void OnDisable() override;

    // The video service's per-frame step.
    void Advance(float dt);

private:
    bool Open();
    void ShowFrame();

    Ref<VideoClip> clip_;
    std::unique_ptr<VideoDecoder> decoder_;
    std::shared_ptr<VideoFrame> frame_;
    Ref<ExternalTexture> output_;
    double time_ = 0;
    bool preparing_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    bool paused_ = false;
    int requestFrame_ = -1;  // frame of the last Prepare/Play, which does not advance
    EnabledList<VideoPlayer>::Entry listed_;
};

// The wait for a player's preparation, which ends also when it cannot end well: the decoder refused the
// clip (it logged why), the player has no clip, or it was stopped.
inline bool PreparationOver(const VideoPlayer& player) { return player.isPrepared() || !player.isPreparing(); }

}  // namespace arbook
