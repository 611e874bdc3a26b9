#include "worlds/register_types.h"

#include "platform/core/registry.h"
#include "worlds/cave_vr.h"
#include "worlds/earth_vr.h"
#include "worlds/safari_vr.h"
#include "worlds/save_staged_step.h"
#include "platform/render/camera.h"
#include "platform/timeline/timeline_player.h"
#include "platform/video/video_player.h"
#include "worlds/lab_experience.h"
#include "worlds/lab_update_video.h"
#include "vr/lab_vr_experience.h"

namespace arbook {

void RegisterWorldsTypes(Registry& r) {
    r.Class<SaveStagedStep, Behaviour>("SaveStagedStep").Method("TriggerSave", &SaveStagedStep::TriggerSave);
    RegisterSafariVRTypes(r);
    RegisterCaveVRTypes(r);
    RegisterEarthVRTypes(r);
    r.Class<LabVRExperience, Behaviour>("LabVRExperience")
        .Field("videoPlayer", &LabVRExperience::videoPlayer)
        .Field("arScene", &LabVRExperience::arScene)
        .Field("backBtnTriggered", &LabVRExperience::backBtnTriggered)
        .Field("warningSeconds", &LabVRExperience::warningSeconds)
        .Method("BackAction", &LabVRExperience::BackAction);
    r.Class<LabExperience, Behaviour>("LabExperience");
    r.Class<UpdateVideo, Behaviour>("UpdateVideo")
        .Field("video", &UpdateVideo::video)
        .Field("director", &UpdateVideo::director)
        .Field("arScene", &UpdateVideo::arScene)
        .Field("cameras", &UpdateVideo::cameras)
        .Field("mainCamera", &UpdateVideo::mainCamera)
        .Field("backBtnTriggered", &UpdateVideo::backBtnTriggered)
        .Field("warningSeconds", &UpdateVideo::warningSeconds)
        .Method("PlayVideo", &UpdateVideo::PlayVideo)
        .Method("BackAction", &UpdateVideo::BackAction);
}

void ResetWorldsStatics() {
    ResetSafariVRStatics();
    LabVRExperience::ResetStatics();
}

}  // namespace arbook
