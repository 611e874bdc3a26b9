#pragma once
// The hook for recording a scene's camera as a video. This platform cannot record: the exporter keeps
// its camera off and a request says so.
#include "platform/core/component.h"
#include "platform/render/camera.h"
#include "platform/routines/routine.h"

namespace arbook {

class VideoExporter : public Behaviour {
public:
    // The most recently created exporter.
    static inline Ref<VideoExporter> Instance;
    Ref<Camera> camera;

    // The caller runs it: it reports that recording is not available and ends after the frame.
    Routine Record();

    void Awake() override;
    static void ResetStatics() { Instance.Reset(); }
};

}  // namespace arbook
