/*
 * Runs the folders' registrations against one shared registry, and in a second list puts their
 * statics back. Both lists are kept by hand, so a new folder takes part only once its calls are
 * added here. Registration order carries meaning: AR goes before VR, whose experiences derive from
 * an AR type, and Worlds goes last because its scripts use the effects and the capture.
 */
#include "app/registration.h"

#include "accounts/register_types.h"
#include "ar/register_types.h"
#include "capture/register_types.h"
#include "effects/register_types.h"
#include "interaction/register_types.h"
#include "platform/core/diagnostics.h"
#include "platform/core/registry.h"
#include "platform/core/script_actions.h"
#include "platform/animation/register_types.h"
#include "platform/audio/register_types.h"
#include "platform/device/permissions.h"
#include "platform/device/register_types.h"
#include "platform/particles/register_types.h"
#include "platform/physics/physics.h"
#include "platform/render/register_types.h"
#include "platform/routines/register_types.h"
#include "platform/terrain/terrain.h"
#include "platform/timeline/register_types.h"
#include "platform/tracker/register_types.h"
#include "platform/tweens/register_types.h"
#include "platform/ui/register_types.h"
#include "platform/video/register_types.h"
#include "shell/register_types.h"
#include "video360/register_types.h"
#include "vr/register_types.h"
#include "worlds/register_types.h"

namespace arbook::app {

void RegisterAllTypes() {
    Registry& r = Registry::Get();
    RegisterCoreTypes(r);
    RegisterDiagnosticTypes(r);
    // Takes no registry, unlike the other registration calls in this function.
    RegisterCoreScriptActions();
    RegisterPhysicsTypes(r);
    RegisterTerrainTypes(r);
    RegisterRoutineTypes(r);
    RegisterTweenTypes(r);
    RegisterPermissionTypes(r);
    RegisterTrackerTypes(r);
    RegisterAudioTypes(r);
    RegisterVideoTypes(r);
    RegisterTimelineTypes(r);
    RegisterAnimationTypes(r);
    RegisterParticleTypes(r);
    RegisterRenderTypes(r);
    RegisterUiTypes(r);
    RegisterDeviceTypes(r);
    RegisterInteractionTypes(r);
    RegisterArTypes(r);
    // After the AR folder: the portal experiences derive from its PageExperience.
    RegisterVrTypes(r);
    RegisterVideo360Types(r);
    RegisterAccountsTypes(r);
    RegisterEffectsTypes(r);
    RegisterShellTypes(r);
    RegisterCaptureTypes(r);
    // The top app folder: its scripts use the effects and the capture.
    RegisterWorldsTypes(r);
}

// WriteSceneGallery calls this after Engine::Reset between scenes, so that statics left by one
// scene do not reach the next run in the same process. A folder that gains static state needs its
// reset in this list for that to hold.
void ResetAllStatics() {
    ResetPhysicsStatics();
    ResetRoutineStatics();
    ResetTweenStatics();
    ResetPermissionStatics();
    ResetTrackerStatics();
    ResetAudioStatics();
    ResetVideoStatics();
    ResetTimelineStatics();
    ResetAnimationStatics();
    ResetParticleStatics();
    ResetRenderStatics();
    ResetUiStatics();
    ResetDeviceStatics();
    ResetInteractionStatics();
    // With the VR folder's: what passes between scenes (SceneHandoff), for every folder.
    ResetVrStatics();
    // AR is reset after VR, the reverse of the registration order.
    ResetArStatics();
    ResetAccountsStatics();
    ResetEffectsStatics();
    ResetCaptureStatics();
    ResetWorldsStatics();
}

}  // namespace arbook::app
