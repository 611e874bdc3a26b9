/*
 * Runs the Mars scene from two sides: Start plays the sounds on a timer, and OnComplete, called at
 * the end of the drive, starts Loop to reload or leave. GoBack kills Loop through the shared
 * handle loop_ before it leaves.
 */
#include "worlds/mars_rover_control.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"
#include "platform/routines/routine_scheduler.h"
#include "worlds/space_world_exits.h"

namespace arbook {

void MarsRoverControl::Start() { StartRoutine(StartScene()); }

Routine MarsRoverControl::StartScene() {
    space_worlds::ShowBackButtonFor(*this, "MarsRoverControl");
    AudioToolkit::Play("Space");
    co_await Seconds(timeBeforeVO);
    AudioToolkit::Play("13_Mars_Des");
}

void MarsRoverControl::OnComplete() { loop_ = RoutineScheduler::Run(Loop(Ref<MarsRoverControl>(this)), this); }

Routine MarsRoverControl::Loop(Ref<MarsRoverControl> self) {
    // The default -1 leaves for the AR scene at once; 0 restarts with no added wait, and 3
    // restarts after three seconds.
    if (self->timeAfterVO < 0) {
        // Copied because the fade-out callback can outlive this object.
        const std::string scene = self->arScene;
        space_worlds::AfterFadeOut([scene] { space_worlds::LoadBackScene(scene); });
        co_return;
    }
    co_await Seconds(self->timeAfterVO);
    // The drive starts over.
    space_worlds::AfterFadeOut([] { Engine::Get().LoadScene(Engine::Get().ActiveSceneName()); });
}

void MarsRoverControl::GoBack() {
    // Leaving wins: a drive that ends on the way out must not start the scene over.
    RoutineScheduler::Kill(loop_);
    space_worlds::LeaveThroughMono(*this, arScene);
}

}  // namespace arbook
