/*
 * Starts the moon walk's ambience and reticle, waits timeBeforeVO seconds and plays the narration.
 * Nothing follows the narration; the scene stays until GoBack is called, and a missing reticle is
 * skipped.
 */
#include "worlds/moon_walk.h"

#include "interaction/gaze_reticle.h"
#include "platform/audio/audio_toolkit.h"
#include "worlds/space_world_exits.h"

namespace arbook {

void MoonWalk::Start() { StartRoutine(StartScene()); }

Routine MoonWalk::StartScene() {
    space_worlds::ShowBackButtonFor(*this, "MoonWalk");
    AudioToolkit::Play("Space");
    if (auto reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
    co_await Seconds(timeBeforeVO);
    AudioToolkit::Play("4_Moon_Des");
}

void MoonWalk::GoBack() { space_worlds::LeaveStraightTo(arScene); }

}  // namespace arbook
