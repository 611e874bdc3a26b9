/*
 * Ties one named sound to the image target above it: Awake subscribes to the handler's lost event,
 * which then stops the sound until OnDestroy ends the subscription.
 */
#include "shell/looping_backgound_audio.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/core/game_object.h"
#include "platform/tracker/image_target_handler.h"

namespace arbook {

void LoopingBackgoundAudio::PlayAudio() { AudioToolkit::Play(audioName); }

void LoopingBackgoundAudio::StopAudio() { AudioToolkit::Stop(audioName, fadeOutTime); }

void LoopingBackgoundAudio::Awake() {
    trackableHandler = gameObject()->GetComponentInParent<ImageTargetHandler>(true);
    if (trackableHandler) lostToken_ = trackableHandler->lost.Subscribe([this] { StopAudio(); }, this);
}

void LoopingBackgoundAudio::OnDestroy() {
    // The callback holds `this`, so it must not outlive the object; token 0 means nothing was
    // subscribed.
    if (trackableHandler && lostToken_ != 0) trackableHandler->lost.Unsubscribe(lostToken_);
    lostToken_ = 0;
}

}  // namespace arbook
