#include "vr/vr_manager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/timeline/timeline_player.h"
#include "vr/vr_scene_steps.h"
#include "vr/screen_fade.h"
#include "vr/stereo_vr_helper.h"
#include "vr/vr_back_button.h"

namespace arbook {

void VRManager::Start() { StartRoutine(StartScene()); }

Routine VRManager::StartScene() {
    director = GetComponent<TimelinePlayer>();
    Ref<VRManager> self(this);
    vr_scene::ShowBackButton(*this, &VRManager::GoBack);
    if (timeBeforeVO > 0) co_await Seconds(timeBeforeVO);
    if (director) {
        director->Play();
        loop_ = RoutineScheduler::Run(Loop(self), self);
    }
}

Routine VRManager::Loop(Ref<VRManager> self) {
    co_await NextFrame{};
    // A named wait: GCC 12 frees a capturing wait awaited as a temporary too early (docs/routines_and_tweens.md).
    While playing([self] { return self && self->director && self->director->isPlaying(); });
    co_await playing;
    if (!self || self->timeAfterVO < 0) co_return;
    co_await Seconds(self->timeAfterVO);
    // The scene starts over.
    auto reload = [] { Engine::Get().LoadScene(Engine::Get().ActiveSceneName()); };
    if (ScreenFade::Instance) ScreenFade::Instance->FadeOut(reload);
    else reload();
}

void VRManager::GoBack() {
    // Leaving wins over starting the scene over: the loop must not reload it on the way out.
    RoutineScheduler::Kill(loop_);
    vr_scene::FadeOutToArScene(Ref<Behaviour>(this), arScene);
}

}  // namespace arbook
