/*
 * Ties the world scripts to the names scene data uses for them: each class is registered with its
 * base, its fields and the methods that events may call. RegisterWorldsTypes does this for the
 * classes listed here and hands the safari, cave and Earth worlds to their own functions. The
 * strings are separate from the C++ identifiers, so renaming a member leaves the data's name as it
 * was, while changing a string breaks data that uses the old one. ResetWorldsStatics is the
 * counterpart for state held in class statics.
 */
#include "worlds/register_types.h"

#include "interaction/reticle_interaction.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/registry.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/terrain/terrain.h"
#include "platform/timeline/timeline_player.h"
#include "platform/tweens/tween_path.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/video/video_player.h"
#include "worlds/cave_vr.h"
#include "worlds/earth_vr.h"
#include "worlds/lab_experience.h"
#include "worlds/lab_update_video.h"
#include "worlds/lab_vr_experience.h"
#include "worlds/mars_path_waypoint.h"
#include "worlds/mars_rover_control.h"
#include "worlds/mars_rover_vehicle.h"
#include "worlds/mars_wheels_codec.h"
#include "worlds/moon_walk.h"
#include "worlds/parachute_manager.h"
#include "worlds/planet_info.h"
#include "worlds/planet_terrain_stitcher.h"
#include "worlds/rocket_launch.h"
#include "worlds/safari_vr.h"
#include "worlds/save_staged_step.h"
#include "worlds/sky_scenes.h"

namespace arbook {

// Only public members can be named here, so private routines, handles and flags stay out of scene
// data. A new designer-set field needs its own line, or scene data has no name for it.
void RegisterWorldsTypes(Registry& r) {
    r.Class<SaveStagedStep, Behaviour>("SaveStagedStep").Method("TriggerSave", &SaveStagedStep::TriggerSave);
    // These three worlds list their classes in functions of their own; a class added to one of
    // them belongs there, not in this list.
    RegisterSafariVRTypes(r);
    RegisterCaveVRTypes(r);
    RegisterEarthVRTypes(r);
    // The chosen experiment is not a field: labVRData is a static reference into SceneHandoff,
    // filled before the scene loads. backBtnTriggered is running state, and data that set it to
    // true would make PlayVideo return before the clip starts.
    r.Class<LabVRExperience, Behaviour>("LabVRExperience")
        .Field("videoPlayer", &LabVRExperience::videoPlayer)
        .Field("arScene", &LabVRExperience::arScene)
        .Field("backBtnTriggered", &LabVRExperience::backBtnTriggered)
        .Field("warningSeconds", &LabVRExperience::warningSeconds)
        .Method("BackAction", &LabVRExperience::BackAction);
    // Has no fields or methods to bind; the entry only gives the marker a name that lab scenes can
    // carry.
    r.Class<LabExperience, Behaviour>("LabExperience");
    // cameras and warningSeconds stay registered although the flow ignores them, so that data
    // holding them still finds its fields. mainCamera is overwritten in Start when a video player
    // is set. PlayVideo takes the player as its argument, so whoever calls it has to supply one;
    // with an empty reference the routine ends without playing or saving.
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
    // timeAfterVO defaults to -1, so a scene that leaves it out returns to the AR scene after the
    // drive, while 0 or more makes it start over. OnComplete here is a method to be called, unlike
    // the event list of the same name in MarsPathWaypoint.
    r.Class<MarsRoverControl, Behaviour>("MarsRoverControl")
        .Field("arScene", &MarsRoverControl::arScene)
        .Field("timeBeforeVO", &MarsRoverControl::timeBeforeVO)
        .Field("timeAfterVO", &MarsRoverControl::timeAfterVO)
        .Field("warningSeconds", &MarsRoverControl::warningSeconds)
        .Method("OnComplete", &MarsRoverControl::OnComplete)
        .Method("GoBack", &MarsRoverControl::GoBack);
    // speed is a duration in seconds, so raising it from 50 to 100 makes the move slower. OnStart
    // and OnComplete are event lists and therefore fields. Start already calls FollowPath, so an
    // event bound to it asks for the move a second time.
    r.Class<MarsPathWaypoint, Behaviour>("MarsPathWaypoint")
        .Field("path", &MarsPathWaypoint::path)
        .Field("speed", &MarsPathWaypoint::speed)
        .Field("delay", &MarsPathWaypoint::delay)
        .Field("OnStart", &MarsPathWaypoint::OnStart)
        .Field("OnComplete", &MarsPathWaypoint::OnComplete)
        .Method("FollowPath", &MarsPathWaypoint::FollowPath);
    // The entries up to wheelSlerpSpeed are settings; those from slopeRotation on are working
    // state. frontWheels and rearWheels hold Wheels structs, which are read and written by the
    // FieldCodec in mars_wheels_codec.h, so that include has to stay above this code. The probe
    // result in hits is left out. The default layerMask, ~0, has every bit set, so each layer
    // counts as ground until data narrows it.
    r.Class<MarsRoverVehicle, Behaviour>("MarsRoverVehicle")
        .Field("target", &MarsRoverVehicle::target)
        .Field("originOffset", &MarsRoverVehicle::originOffset)
        .Field("groundOffset", &MarsRoverVehicle::groundOffset)
        .Field("distance", &MarsRoverVehicle::distance)
        .Field("layerMask", &MarsRoverVehicle::layerMask)
        .Field("positionLerpSpeed", &MarsRoverVehicle::positionLerpSpeed)
        .Field("groundRotSlerpSpeed", &MarsRoverVehicle::groundRotSlerpSpeed)
        .Field("directionalRotSlerpSpeed", &MarsRoverVehicle::directionalRotSlerpSpeed)
        .Field("frontWheels", &MarsRoverVehicle::frontWheels)
        .Field("rearWheels", &MarsRoverVehicle::rearWheels)
        .Field("wheelRotationMultiplier", &MarsRoverVehicle::wheelRotationMultiplier)
        .Field("maxWheelRotationSpeed", &MarsRoverVehicle::maxWheelRotationSpeed)
        .Field("angleMultiplier", &MarsRoverVehicle::angleMultiplier)
        .Field("maxWheelAngle", &MarsRoverVehicle::maxWheelAngle)
        .Field("wheelSlerpSpeed", &MarsRoverVehicle::wheelSlerpSpeed)
        .Field("slopeRotation", &MarsRoverVehicle::slopeRotation)
        .Field("lookRotation", &MarsRoverVehicle::lookRotation)
        .Field("finalRotation", &MarsRoverVehicle::finalRotation)
        .Field("wheelRotation", &MarsRoverVehicle::wheelRotation)
        .Field("wheelRotationSpeed", &MarsRoverVehicle::wheelRotationSpeed)
        .Field("heading", &MarsRoverVehicle::heading)
        .Field("targetPos", &MarsRoverVehicle::targetPos)
        .Field("prevForward", &MarsRoverVehicle::prevForward)
        .Field("prevPosition", &MarsRoverVehicle::prevPosition)
        .Field("distanceDelta", &MarsRoverVehicle::distanceDelta);
    // There is no timeAfterVO as in the Mars scene, because this scene has no timed ending; GoBack
    // is the one action to bind.
    r.Class<MoonWalk, Behaviour>("MoonWalk")
        .Field("arScene", &MoonWalk::arScene)
        .Field("timeBeforeVO", &MoonWalk::timeBeforeVO)
        .Method("GoBack", &MoonWalk::GoBack);
    // The capture is not a field, since it arrives through SceneHandoff. materialTextureName is
    // the name under which StartScene sets it on each canopy's material. SwapModels is meant for
    // an event midway through the timeline, GoBack for the back button.
    r.Class<ParachuteManager, Behaviour>("ParachuteManager")
        .Field("arScene", &ParachuteManager::arScene)
        .Field("parachutes", &ParachuteManager::parachutes)
        .Field("materialTextureName", &ParachuteManager::materialTextureName)
        .Field("interior", &ParachuteManager::interior)
        .Field("exterior", &ParachuteManager::exterior)
        .Field("director", &ParachuteManager::director)
        .Method("SwapModels", &ParachuteManager::SwapModels)
        .Method("GoBack", &ParachuteManager::GoBack);
    // Scene data calls the forms without arguments: they take the multiplier and speed from the fields.
    r.Class<RocketLaunch, Behaviour>("RocketLaunch")
        .Field("startPosition", &RocketLaunch::startPosition)
        .Field("startRotation", &RocketLaunch::startRotation)
        .Field("shakeMultiplier", &RocketLaunch::shakeMultiplier)
        .Field("flySpeed", &RocketLaunch::flySpeed)
        .Field("Rocket", &RocketLaunch::Rocket)
        .Method("Shake", static_cast<void (RocketLaunch::*)()>(&RocketLaunch::Shake))
        .Method("Launch", static_cast<void (RocketLaunch::*)()>(&RocketLaunch::Launch));
    // These methods are named without a cast, which works only while each has a single form.
    // Giving one an overload makes its name ambiguous here, and it then needs a static_cast like
    // those of RocketLaunch.
    r.Class<FutureRocketLaunch, Behaviour>("FutureRocketLaunch")
        .Field("thrusters", &FutureRocketLaunch::thrusters)
        .Field("MainSmoke", &FutureRocketLaunch::MainSmoke)
        .Field("MainSmoke2", &FutureRocketLaunch::MainSmoke2)
        .Field("BottomSmoke", &FutureRocketLaunch::BottomSmoke)
        .Field("BottomSmoke2", &FutureRocketLaunch::BottomSmoke2)
        .Field("BottomSmoke3", &FutureRocketLaunch::BottomSmoke3)
        .Field("thrusterSmoke", &FutureRocketLaunch::thrusterSmoke)
        .Field("audioSource", &FutureRocketLaunch::audioSource)
        .Field("LaunchSFX", &FutureRocketLaunch::LaunchSFX)
        .Field("spawnSFX", &FutureRocketLaunch::spawnSFX)
        .Field("launchBuildUpSFX", &FutureRocketLaunch::launchBuildUpSFX)
        .Field("initialPos", &FutureRocketLaunch::initialPos)
        .Field("anim", &FutureRocketLaunch::anim)
        .Field("rising", &FutureRocketLaunch::rising)
        .Method("Launch", &FutureRocketLaunch::Launch)
        .Method("KeepRising", &FutureRocketLaunch::KeepRising)
        .Method("ResetPos", &FutureRocketLaunch::ResetPos)
        .Method("TakeOff", &FutureRocketLaunch::TakeOff);
    // Registered ahead of the two classes that name it as their base.
    r.Class<SkySceneScript, Behaviour>("SkySceneScript")
        .Field("arScene", &SkySceneScript::arScene)
        .Method("GoBack", &SkySceneScript::GoBack);
    // The base given is SkySceneScript, not Behaviour, and arScene and GoBack are listed only
    // there.
    r.Class<StarGaze, SkySceneScript>("StarGaze");
    r.Class<Starburst, SkySceneScript>("Starburst");
    r.Class<ConstellationTrigger, Behaviour>("ConstellationTrigger")
        .Field("reticleInteraction", &ConstellationTrigger::reticleInteraction)
        .Field("labelText", &ConstellationTrigger::labelText)
        .Field("targetingAudio", &ConstellationTrigger::targetingAudio)
        .Field("targetingCooldown", &ConstellationTrigger::targetingCooldown)
        .Field("defaultColor", &ConstellationTrigger::defaultColor)
        .Field("transparentColor", &ConstellationTrigger::transparentColor)
        .Method("FadeOut", &ConstellationTrigger::FadeOut);
    // An empty class, but PlanetSwitch has a reference field of this type, so scene objects must
    // be able to carry it.
    r.Class<PlanetOrbitCamera, Behaviour>("PlanetOrbitCamera");
    // rectTransform and planetSwitchScript are looked up before the first frame, so they need no
    // value in the data. infoList is accepted but not read.
    r.Class<PlanetInfo, Behaviour>("PlanetInfo")
        .Field("infoList", &PlanetInfo::infoList)
        .Field("contentText", &PlanetInfo::contentText)
        .Field("planetNameText", &PlanetInfo::planetNameText)
        .Field("rectTransform", &PlanetInfo::rectTransform)
        .Field("dpi", &PlanetInfo::dpi)
        .Field("planetSwitchScript", &PlanetInfo::planetSwitchScript)
        .Method("LoadTextToScrollBar", &PlanetInfo::LoadTextToScrollBar);
    // Both methods take the planet's name as a string, so a binding has to pass one;
    // ChangeSatellites does nothing for names other than "Mars" and "Jupiter". optimalDistance is
    // a static constant and so cannot be registered as a field.
    r.Class<PlanetSwitch, Behaviour>("PlanetSwitch")
        .Field("MainCamera", &PlanetSwitch::MainCamera)
        .Field("marsSatellites", &PlanetSwitch::marsSatellites)
        .Field("jupiterSatellites", &PlanetSwitch::jupiterSatellites)
        .Field("planetName", &PlanetSwitch::planetName)
        .Field("rotationAroundPlaneScript", &PlanetSwitch::rotationAroundPlaneScript)
        .Field("guiSkin", &PlanetSwitch::guiSkin)
        .Field("baseDistance", &PlanetSwitch::baseDistance)
        .Field("baseScrollSpeed", &PlanetSwitch::baseScrollSpeed)
        .Field("SunLight", &PlanetSwitch::SunLight)
        .Method("ChangeSatellites", &PlanetSwitch::ChangeSatellites)
        .Method("AssignPlanetCameraCoordinates", &PlanetSwitch::AssignPlanetCameraCoordinates);
    // The routine handle is left out, as it means something only while the program runs. OnDisable
    // sets rotating to false, so a value from the data lasts at most until the object is first
    // disabled.
    r.Class<PlanetRotation, Behaviour>("PlanetRotation")
        .Field("DegreesPerFrame", &PlanetRotation::DegreesPerFrame)
        .Field("rotating", &PlanetRotation::rotating);
    // Each side is a separate reference, and a tile at the edge of the terrain leaves the missing
    // ones empty.
    r.Class<TerrainStitcher, Behaviour>("TerrainStitcher")
        .Field("terrainLeft", &TerrainStitcher::terrainLeft)
        .Field("terrainTop", &TerrainStitcher::terrainTop)
        .Field("terrainRight", &TerrainStitcher::terrainRight)
        .Field("terrainBottom", &TerrainStitcher::terrainBottom);
}

// Class statics outlive the scenes, so they need clearing apart from the objects. A world class
// that gains static state has to be added here. LabVRExperience::labVRData needs no line, because
// it only refers to a value that SceneHandoff owns.
void ResetWorldsStatics() {
    ResetSafariVRStatics();
    ConstellationTrigger::ResetStatics();
}

}  // namespace arbook
