#pragma once
// The hook for recording a scene's camera as a video. A phone cannot record: the exporter keeps its camera off
// and a request says so. Where the renderer draws real pixels (the desktop's OpenGL ES), a request records the
// screen for recordSeconds into the gallery ("My Album/video N.mp4").
#include "platform/core/component.h"
#include "platform/render/camera.h"
#include "platform/routines/routine.h"

namespace arbook {

class VideoExporter : public Behaviour {
public:
    // The most recently created exporter.
    static inline Ref<VideoExporter> Instance;
    Ref<Camera> camera;
    float recordSeconds = 10;  // how long a request records, where recording is possible

    // The caller runs it: it records where it can, else it reports that recording is not available and ends
    // after the frame.
    Routine Record();

    void Awake() override;
    static void ResetStatics() { Instance.Reset(); }
};

}  // namespace arbook
