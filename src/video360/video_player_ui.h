#pragma once
// Plays the video player on its object once into the raw UI image on its object, with the audio source
// on its object, and then raises OnPlayComplete (bound in the scene data). The image shows only while the
// video plays.
#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/routines/routine.h"

namespace arbook {

class AudioSource;
class RawImage;
class VideoPlayer;

class VideoPlayerUI : public Behaviour {
public:
    // ---- taken from this object before the first frame ----
    Ref<VideoPlayer> videoPlayer;
    Ref<AudioSource> audioSource;
    Ref<RawImage> output;

    EventList OnPlayComplete;

    void Start() override;

private:
    Routine PlayVideo();
};

}  // namespace arbook
