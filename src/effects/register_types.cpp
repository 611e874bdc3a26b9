/*
 * Binds the effect behaviours to the text names that scene data and events use.
 * RegisterEffectsTypes hands one Registry to three helpers in turn; each maps enum names to
 * numbers, field names to data members and method names to member functions. Fields are bound
 * straight to storage, so a value written through one runs no setter, while a registered method
 * runs the class's own code. The last registration step concerns the star's shader inputs and goes
 * to the shader programs instead of the registry. ResetEffectsStatics is separate and touches only
 * the random generator.
 */
#include "effects/register_types.h"

#include "effects/accretion_disk.h"
#include "effects/effects_random.h"
#include "effects/hu_star.h"
#include "effects/orientation_behaviours.h"
#include "effects/page_group_glue.h"
#include "effects/scale_behaviours.h"
#include "effects/star_surface_inputs.h"
#include "platform/core/prefab.h"
#include "platform/core/registry.h"
#include "platform/particles/particle_system.h"
#include "platform/render/material.h"
#include "platform/render/shader.h"

namespace arbook {

namespace {

// The strings are the contract with scene data, and the compiler does not check them against the
// members. Renaming a C++ member leaves its string valid; changing a string breaks the data that
// uses the old one.
void RegisterScaleBehaviours(Registry& r) {
    // The numbers repeat the enumerator values in the header, so the two must change together. The
    // names here are lower case, unlike the upper-case ones of ScaleModel2D.
    r.Enum<ScaleModel1D::Axis>({{"x", 0}, {"y", 1}, {"z", 2}});
    r.Enum<SpinInTimeline::Axis>({{"x", 0}, {"y", 1}, {"z", 2}});
    // The values are a plain list, not bit flags: XZ is 3, while X | Y would give 0 | 1 = 1, which
    // is Y. A new combination needs its own entry.
    r.Enum<ScaleModel2D::Axis>({{"X", 0}, {"Y", 1}, {"Z", 2}, {"XZ", 3}, {"XY", 4}, {"YZ", 5}, {"XYZ", 6}});
    // scaleTween has no entry because it is the id of a tween running now, which means nothing in
    // stored data.
    r.Class<ScaleModel1D, Behaviour>("ScaleModel1D")
        .Field("tweenDuration", &ScaleModel1D::tweenDuration)
        .Field("axis", &ScaleModel1D::axis)
        .Field("tweenType", &ScaleModel1D::tweenType)
        .Field("scale", &ScaleModel1D::scale)
        .Method("ScaleIn", &ScaleModel1D::ScaleIn)
        .Method("ZeroOutModel", &ScaleModel1D::ZeroOutModel);
    // Scale and Names stay unregistered: events reach the class through the four methods without
    // arguments, which work from the registered axis, duration and ease.
    r.Class<ScaleModel2D, Behaviour>("ScaleModel2D")
        .Field("axis", &ScaleModel2D::axis)
        .Field("tweenDuration", &ScaleModel2D::tweenDuration)
        .Field("tweenType", &ScaleModel2D::tweenType)
        .Field("scale", &ScaleModel2D::scale)
        .Method("ScaleIn", &ScaleModel2D::ScaleIn)
        .Method("ScaleInIdentity", &ScaleModel2D::ScaleInIdentity)
        .Method("ScaleOut", &ScaleModel2D::ScaleOut)
        .Method("ZeroOutModel", &ScaleModel2D::ZeroOutModel);
    r.Class<StretchIn, Behaviour>("StretchIn")
        .Field("timeToScaleIn", &StretchIn::timeToScaleIn)
        .Field("scalingFactor", &StretchIn::scalingFactor)
        .Method("ScaleIn", &StretchIn::ScaleIn);
    // Spin takes the duration as its argument, so the caller supplies the time while the number of
    // turns, the axis and the ease come from the fields.
    r.Class<SpinInTimeline, Behaviour>("SpinInTimeline")
        .Field("rotations", &SpinInTimeline::rotations)
        .Field("axis", &SpinInTimeline::axis)
        .Field("tweenType", &SpinInTimeline::tweenType)
        .Method("Spin", &SpinInTimeline::Spin);
    // No method is registered, since the pulse runs from Start and Update. The trailing
    // underscores in speed_ and scaleMax_ are part of the registered names.
    r.Class<Scales, Behaviour>("Scales")
        .Field("speed_", &Scales::speed_)
        .Field("scaleMax_", &Scales::scaleMax_)
        .Field("prevScale", &Scales::prevScale)
        .Field("MaxScaleX", &Scales::MaxScaleX);
    // ScaleObjectIn and ScaleObjectOut expect a float from the event; the others take nothing.
    // FadeOut has an empty body, so an event naming it finds a method and changes nothing.
    r.Class<TimelineEventHelper, Behaviour>("TimelineEventHelper")
        .Field("initialScale", &TimelineEventHelper::initialScale)
        .Field("initialized", &TimelineEventHelper::initialized)
        .Field("particles", &TimelineEventHelper::particles)
        .Method("StartParticleSystem", &TimelineEventHelper::StartParticleSystem)
        .Method("StopParticleSystem", &TimelineEventHelper::StopParticleSystem)
        .Method("ResetAndPlayParticleSystem", &TimelineEventHelper::ResetAndPlayParticleSystem)
        .Method("ScaleObjectIn", &TimelineEventHelper::ScaleObjectIn)
        .Method("ScaleObjectOut", &TimelineEventHelper::ScaleObjectOut)
        .Method("FadeOut", &TimelineEventHelper::FadeOut);
}

void RegisterOrientationBehaviours(Registry& r) {
    // Space belongs to the platform, not to this folder; it is named here because
    // SimpleRotate::space uses it.
    r.Enum<Space>({{"Self", 0}, {"World", 1}});
    r.Enum<BillboardToCamera::AxisRotatoin>({{"X", 0}, {"Y", 1}, {"Z", 2}});
    // These are the same names and numbers as ScaleModel2D::Axis, but a distinct C++ type, so it
    // needs its own registration.
    r.Enum<AlignObject::Axis>({{"X", 0}, {"Y", 1}, {"Z", 2}, {"XZ", 3}, {"XY", 4}, {"YZ", 5}, {"XYZ", 6}});
    // The classes from here to billboardBase register fields only. Their work happens in
    // overridden frame callbacks, reached through Behaviour and not by name.
    r.Class<SimpleRotate, Behaviour>("SimpleRotate")
        .Field("rotateValue", &SimpleRotate::rotateValue)
        .Field("space", &SimpleRotate::space);
    r.Class<Rotate, Behaviour>("Rotate").Field("angle", &Rotate::angle);
    r.Class<Rotation, Behaviour>("Rotation").Field("speed", &Rotation::speed).Field("direction", &Rotation::direction);
    r.Class<ObjectRotation, Behaviour>("ObjectRotation")
        .Field("planetSpeedRotation", &ObjectRotation::planetSpeedRotation);
    // The private material_ is left out: it is working state of the behaviour, not a setting.
    r.Class<ScrollUV, Behaviour>("ScrollUV").Field("direction", &ScrollUV::direction).Field("speed", &ScrollUV::speed);
    r.Class<LookAtCamera, Behaviour>("LookAtCamera").Field("cam", &LookAtCamera::cam);
    r.Class<BillboardToCamera, Behaviour>("BillboardToCamera")
        .Field("axisRotation", &BillboardToCamera::axisRotation)
        .Field("trackCompletely", &BillboardToCamera::trackCompletely)
        .Field("cameraTransform", &BillboardToCamera::cameraTransform);
    r.Class<billboardBase, Behaviour>("billboardBase").Field("target", &billboardBase::target);
    // The public name AlignAxis leads to the int wrapper, not to the method that takes an Axis. An
    // event passing 3 is cast to Axis::XZ and aligns X and Z. The cast checks nothing, so callers
    // must keep the number within 0 to 6.
    r.Class<AlignObject, Behaviour>("AlignObject")
        .Field("axis", &AlignObject::axis)
        .Field("move", &AlignObject::move)
        .Field("target", &AlignObject::target)
        .Method("AlignAxis", &AlignObject::AlignAxisByNumber);
    // The class has no members to bind; the entry just makes its name known for objects that carry
    // it.
    r.Class<ResizeOutline, Behaviour>("ResizeOutline");
    // OnApplicationFocus is not listed because it is an override called through the base class.
    r.Class<animationControl, Behaviour>("animationControl")
        .Field("scientistManager", &animationControl::scientistManager)
        .Field("managerController", &animationControl::managerController)
        .Field("otherManagers", &animationControl::otherManagers)
        .Method("TargetFound", &animationControl::TargetFound)
        .Method("TargetLost", &animationControl::TargetLost);
    // Method names belong to their class, so TargetLost here and on animationControl are two
    // different functions.
    r.Class<managerControl, Behaviour>("managerControl").Method("TargetLost", &managerControl::TargetLost);
}

// Scene data sets the stored fields (the star builds its parts from them when enabled); the float, int and
// bool properties may also be set by name from scene events.
void RegisterStar(Registry& r) {
    using S = HU_Star;
    // Getter and setter share one name, so a bare &S::_size would be ambiguous; each cast picks
    // the overload that takes a value. Setting the field "size" only stores the number, while
    // calling "_size" also applies it to the star. Only the setters listed can be called by name.
    // The spellings coronaMateral and accretionInnerRadus match the members and must stay as scene
    // data has them. Parts the star makes itself, such as coronaSegments and flareObj, have no
    // entry.
    r.Class<S, Behaviour>("HU_Star")
        .Field("starShader", &S::starShader)
        .Field("coronaShader", &S::coronaShader)
        .Field("simpleCoronaShader", &S::simpleCoronaShader)
        .Field("jetShader", &S::jetShader)
        .Field("accretionShader", &S::accretionShader)
        .Field("flareShader", &S::flareShader)
        .Field("starMaterial", &S::starMaterial)
        .Field("coronaMateral", &S::coronaMateral)
        .Field("coronaParticlesPrefab", &S::coronaParticlesPrefab)
        .Field("prominence", &S::prominence)
        .Field("forceUpdate", &S::forceUpdate)
        .Field("size", &S::size)
        .Field("rim", &S::rim)
        .Field("flowSpeed", &S::flowSpeed)
        .Field("spots", &S::spots)
        .Field("color", &S::color)
        .Field("color2", &S::color2)
        .Field("singleColor", &S::singleColor)
        .Field("coronaSprites", &S::coronaSprites)
        .Field("simpleCoronaSprites", &S::simpleCoronaSprites)
        .Field("coronaDensity", &S::coronaDensity)
        .Field("coronaBrightness", &S::coronaBrightness)
        .Field("coronaSize", &S::coronaSize)
        .Field("coronaWaves", &S::coronaWaves)
        .Field("coronaRipple", &S::coronaRipple)
        .Field("coronaSpeed", &S::coronaSpeed)
        .Field("coronaParticles", &S::coronaParticles)
        .Field("coronaTrails", &S::coronaTrails)
        .Field("trailsResolution", &S::trailsResolution)
        .Field("particlesDensity", &S::particlesDensity)
        .Field("particleSpread", &S::particleSpread)
        .Field("particleWavesAmplitude", &S::particleWavesAmplitude)
        .Field("particleWavesFreq", &S::particleWavesFreq)
        .Field("coronaParticlesSize", &S::coronaParticlesSize)
        .Field("jets", &S::jets)
        .Field("jetHeight", &S::jetHeight)
        .Field("jetSmear", &S::jetSmear)
        .Field("jetWidth", &S::jetWidth)
        .Field("jetSpread", &S::jetSpread)
        .Field("jetSpeed", &S::jetSpeed)
        .Field("jetDensity", &S::jetDensity)
        .Field("flare", &S::flare)
        .Field("flareContrast", &S::flareContrast)
        .Field("flareSize", &S::flareSize)
        .Field("accretionDisk", &S::accretionDisk)
        .Field("accretionSegments", &S::accretionSegments)
        .Field("accretionColor1", &S::accretionColor1)
        .Field("accretionColor2", &S::accretionColor2)
        .Field("accretionSpeed", &S::accretionSpeed)
        .Field("accretionSize", &S::accretionSize)
        .Field("accretionTwist", &S::accretionTwist)
        .Field("accretionInnerRadus", &S::accretionInnerRadus)
        .Field("prominenceAmount", &S::prominenceAmount)
        .Field("prominenceSize", &S::prominenceSize)
        .Method("ForceUpdate", &S::ForceUpdate)
        .Method("MakeUniqueRunTime", &S::MakeUniqueRunTime)
        .Method("_size", static_cast<void (S::*)(float)>(&S::_size))
        .Method("_rim", static_cast<void (S::*)(float)>(&S::_rim))
        .Method("_flowSpeed", static_cast<void (S::*)(float)>(&S::_flowSpeed))
        .Method("_spots", static_cast<void (S::*)(float)>(&S::_spots))
        .Method("_singleColor", static_cast<void (S::*)(bool)>(&S::_singleColor))
        .Method("_coronaSprites", static_cast<void (S::*)(bool)>(&S::_coronaSprites))
        .Method("_simpleCoronaSprites", static_cast<void (S::*)(bool)>(&S::_simpleCoronaSprites))
        .Method("_coronaDensity", static_cast<void (S::*)(int)>(&S::_coronaDensity))
        .Method("_coronaSize", static_cast<void (S::*)(float)>(&S::_coronaSize))
        .Method("_coronaBrightness", static_cast<void (S::*)(float)>(&S::_coronaBrightness))
        .Method("_coronaSpeed", static_cast<void (S::*)(float)>(&S::_coronaSpeed))
        .Method("_coronaParticles", static_cast<void (S::*)(bool)>(&S::_coronaParticles))
        .Method("_coronaTrails", static_cast<void (S::*)(bool)>(&S::_coronaTrails))
        .Method("_jets", static_cast<void (S::*)(bool)>(&S::_jets))
        .Method("_jetDensity", static_cast<void (S::*)(int)>(&S::_jetDensity))
        .Method("_flare", static_cast<void (S::*)(bool)>(&S::_flare))
        .Method("_accretionDisk", static_cast<void (S::*)(bool)>(&S::_accretionDisk))
        .Method("_accretionSegments", static_cast<void (S::*)(int)>(&S::_accretionSegments))
        .Method("ProminenceBurst", &S::ProminenceBurst);
    // The underscore names are the stored members, not the setters. Loading _segments = 30
    // therefore builds no quads by itself; GenerateSegments has to run afterwards. The setter
    // segments(30) would also re-apply the colour, with alpha 15 / 30 = 0.5.
    r.Class<AccretionDisk, Behaviour>("AccretionDisk")
        .Field("material", &AccretionDisk::material)
        .Field("segment", &AccretionDisk::segment)
        .Field("_size", &AccretionDisk::_size)
        .Field("_segments", &AccretionDisk::_segments)
        .Field("_innerRadius", &AccretionDisk::_innerRadius)
        .Field("_border", &AccretionDisk::_border)
        .Field("_twist", &AccretionDisk::_twist)
        .Field("_speed", &AccretionDisk::_speed)
        .Field("_color", &AccretionDisk::_color)
        .Field("_color2", &AccretionDisk::_color2)
        .Method("GenerateSegments", &AccretionDisk::GenerateSegments)
        .Method("ForceUpdate", &AccretionDisk::ForceUpdate);
}

}  // namespace

// Both kinds of setup belong together: without the last call the star's types would still be
// registered, but its surface shader would have no filler from here.
void RegisterEffectsTypes(Registry& r) {
    RegisterScaleBehaviours(r);
    RegisterOrientationBehaviours(r);
    RegisterStar(r);
    RegisterStarSurfaceInputs();
}

// The fixed seed makes the draws after each reset repeat the same sequence. Registered types and
// the shader filler are left in place.
void ResetEffectsStatics() { effects_random::Seed(0); }

}  // namespace arbook
