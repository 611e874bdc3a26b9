#include "vr/vr_manager.h"

#include "platform/core/game_object.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/timeline/timeline_player.h"
#include "vr/vr_scene_steps.h"

namespace arbook {

void VRManager::Start() { StartRoutine(StartScene()); }

Routine VRManager::StartScene() {
    director = GetComponent<TimelinePlayer>();
    Ref<VRManager> self(this);
    vr_scene::ShowBackButton("VRManager", [self] {
        if (self) self->GoBack();
    });
    if (timeBeforeVO > 0) co_await Seconds(timeBeforeVO);
    if (director) {
        director->Play();
        loop_ = RoutineScheduler::Run(vr_scene::RestartAfterTimeline(director, [self] { return self->timeAfterVO; }), self);
    }
}

void VRManager::GoBack() {
    // Leaving wins over starting the scene over: the loop must not reload it on the way out.
    RoutineScheduler::Kill(loop_);
    vr_scene::FadeOutToArScene(Ref<VRManager>(this), arScene);
}

}  // namespace arbook
