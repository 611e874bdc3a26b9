#pragma once
// A page's own background sound: scene events start it, and it fades out when the page is lost.
#include <string>

#include "platform/core/component.h"
#include "platform/tracker/target_event.h"

namespace arbook {

class ImageTargetHandler;

class LoopingBackgoundAudio : public Behaviour {
public:
    std::string audioName;
    float fadeOutTime = 1;
    Ref<ImageTargetHandler> trackableHandler;  // the page's handler, among the object's parents

    void PlayAudio();
    void StopAudio();

    void Awake() override;
    void OnDestroy() override;

private:
    TargetEvent::Token lostToken_ = 0;
};

}  // namespace arbook
