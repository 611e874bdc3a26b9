/*
 * Describes the AR page components to the type registry: each chain gives a class its registered
 * name, its base and the fields and methods that scene data can reach by string. RegisterArTypes
 * is the entry point. It installs the click hook that keeps a page's experiences from running side
 * by side, then registers the shared bases and hands the larger families to three local helpers.
 * ResetArStatics is the counterpart for static state and empties the references that outlive a
 * scene. The strings are separate from the C++ names, so renaming a member leaves its registered
 * name as it was.
 */
#include "ar/register_types.h"

#include "ar/activation_track.h"
#include "ar/vr_experience.h"
#include "ar/vr_experience_lab.h"
#include "platform/ui/text.h"
#include "platform/video/video_clip.h"
#include "vr/lab_vr_data.h"

#include "ar/ar_back_button_anchor.h"
#include "ar/audio_experience.h"
#include "ar/button_experience.h"
#include "ar/ar_buttons.h"
#include "ar/ar_choice_button_anchor.h"
#include "ar/experience_control.h"
#include "ar/image_target_manager.h"
#include "ar/intro_experience.h"
#include "ar/model_experience.h"
#include "ar/particle_manager.h"
#include "ar/planet_data_codec.h"
#include "ar/planet_experience.h"
#include "ar/popup_experience.h"
#include "ar/science_experience.h"
#include "ar/counting_page_experience.h"
#include "ar/timeline_experience.h"
#include "ar/topography_experience.h"
#include "ar/video_experience.h"
#include "platform/video/video_player.h"
#include "interaction/interactive_item.h"
#include "platform/core/registry.h"
#include "platform/particles/particle_system.h"
#include "platform/timeline/timeline_player.h"

namespace arbook {

namespace {

// The experiences with markers and their items.
void RegisterPageItemTypes(Registry& r) {
    // The base named here is PageExperience, although the class derives from it through the
    // ItemExperience template; that layer has no entry of its own. Awake refills modelArray with
    // the InteractiveModel descendants, so entries set before then are replaced.
    // TurnOffCurrentModel ends whichever items have their running flag set and does nothing when
    // none has.
    r.Class<ModelExperience, PageExperience>("ModelExperience")
        .Field("modelArray", &ModelExperience::modelArray)
        .Method("TurnOffCurrentModel", &ModelExperience::TurnOffCurrentModel)
        .Method("ManageModelParticles", &ModelExperience::ManageModelParticles);
    // Not every field here is a setting. OnCreate overwrites outline, and scale too if a model is
    // set; the experience's Start sets modelExperience. modelPlaying is the flag ItemExperience
    // reads to find running items, and a click returns at once while it is true, so presetting it
    // blocks the item until TurnOffModel clears it. With secondsPerRevolution 2, a frame of 0.02 s
    // turns the model 360 / 2 * 0.02 = 3.6 degrees; 0 means no turn, and a negative value turns it
    // the other way.
    r.Class<InteractiveModel, InteractiveItem>("InteractiveModel")
        .Field("model", &InteractiveModel::model)
        .Field("spin", &InteractiveModel::spin)
        .Field("secondsPerRevolution", &InteractiveModel::secondsPerRevolution)
        .Field("scaleInTime", &InteractiveModel::scaleInTime)
        .Field("audioID", &InteractiveModel::audioID)
        .Field("scale", &InteractiveModel::scale)
        .Field("modelExperience", &InteractiveModel::modelExperience)
        .Field("outline", &InteractiveModel::outline)
        .Field("modelPlaying", &InteractiveModel::modelPlaying)
        .Method("SetModelControl", &InteractiveModel::SetModelControl)
        .Method("TurnOffModel", &InteractiveModel::TurnOffModel)
        .Method("TargetLost", &InteractiveModel::TargetLost);
    r.Class<VideoExperience, PageExperience>("VideoExperience")
        .Field("videoArray", &VideoExperience::videoArray)
        .Field("seeThruMaterial", &VideoExperience::seeThruMaterial)
        .Field("videoPlayerMaterial", &VideoExperience::videoPlayerMaterial)
        .Method("TurnOffCurrentVideo", &VideoExperience::TurnOffCurrentVideo)
        .Method("ManageVideoParticles", &VideoExperience::ManageVideoParticles);
    r.Class<InteractiveVideo, InteractiveItem>("InteractiveVideo")
        .Field("videoExperience", &InteractiveVideo::videoExperience)
        .Field("videoPlayer", &InteractiveVideo::videoPlayer)
        .Field("director", &InteractiveVideo::director)
        .Field("video", &InteractiveVideo::video)
        .Field("outline", &InteractiveVideo::outline)
        .Field("videoPlaying", &InteractiveVideo::videoPlaying)
        .Method("SetVideoControl", &InteractiveVideo::SetVideoControl)
        .Method("TurnOffVideo", &InteractiveVideo::TurnOffVideo)
        .Method("TargetLost", &InteractiveVideo::TargetLost);
    r.Class<AudioExperience, PageExperience>("AudioExperience")
        .Field("audioArray", &AudioExperience::audioArray)
        .Method("TurnOffCurrentAudio", &AudioExperience::TurnOffCurrentAudio)
        .Method("ManageAudioParticles", &AudioExperience::ManageAudioParticles);
    r.Class<InteractiveAudio, InteractiveItem>("InteractiveAudio")
        .Field("audioID", &InteractiveAudio::audioID)
        .Field("audioExperience", &InteractiveAudio::audioExperience)
        .Field("outline", &InteractiveAudio::outline)
        .Field("audioPlaying", &InteractiveAudio::audioPlaying)
        .Method("SetAudioControl", &InteractiveAudio::SetAudioControl)
        .Method("TurnOffAudio", &InteractiveAudio::TurnOffAudio)
        .Method("TargetLost", &InteractiveAudio::TargetLost);
    // Unlike the model, video and audio pairs, this one registers no method to show or hide
    // markers, and its item below registers no outline.
    r.Class<ButtonExperience, PageExperience>("ButtonExperience")
        .Field("buttonArray", &ButtonExperience::buttonArray)
        .Method("TurnOffCurrentButton", &ButtonExperience::TurnOffCurrentButton);
    r.Class<InteractiveButton, InteractiveItem>("InteractiveButton")
        .Field("buttonExperience", &InteractiveButton::buttonExperience)
        .Field("buttonPlaying", &InteractiveButton::buttonPlaying)
        .Method("SetButtonControl", &InteractiveButton::SetButtonControl)
        .Method("TurnOffButton", &InteractiveButton::TurnOffButton)
        .Method("TargetLost", &InteractiveButton::TargetLost);
}

// Popups, timelines, the intro and the experience trigger.
void RegisterPopupAndTimelineTypes(Registry& r) {
    // Awake collects the popups from the descendants, inactive ones included, and replaces the
    // list. A popup is therefore added by placing it below the experience's object, not by listing
    // it here.
    r.Class<PopupExperience, PageExperience>("PopupExperience").Field("interactivePopups", &PopupExperience::interactivePopups);
    // The two methods have the same effect, since TargetLost only calls ResetState. That call
    // hides the item's own object as well as the panel, so the item has to be shown again before
    // it can be used.
    r.Class<InteractivePopup, InteractiveItem>("InteractivePopup")
        .Field("pivot", &InteractivePopup::pivot)
        .Field("targetRotation", &InteractivePopup::targetRotation)
        .Field("popupAnimationTime", &InteractivePopup::popupAnimationTime)
        .Method("ResetState", &InteractivePopup::ResetState)
        .Method("TargetLost", &InteractivePopup::TargetLost);
    r.Class<TimelineExperience, PageExperience>("TimelineExperience")
        .Field("experienceDirector", &TimelineExperience::experienceDirector)
        .Field("interactiveTimelines", &TimelineExperience::interactiveTimelines);
    r.Class<InteractiveTimeline, InteractiveItem>("InteractiveTimeline").Field("timeline", &InteractiveTimeline::timeline);
    // It has no members of its own to register: the models it hides on a lost page are the
    // PageExperience field of that name. The entry is still needed so that the type can be found
    // by its name.
    r.Class<IntroExperience, PageExperience>("IntroExperience");
    r.Class<ActivationTrack, Behaviour>("ActivationTrack").Method("Show", &ActivationTrack::Show).Method("Hide", &ActivationTrack::Hide);
    // There is no field for the experience it turns on. OnCreate takes the nearest PageExperience
    // above it, so moving the trigger in the hierarchy can change what a click starts.
    r.Class<InteractiveExperienceTrigger, InteractiveItem>("InteractiveExperienceTrigger")
        .Method("TargetLost", &InteractiveExperienceTrigger::TargetLost);
}

// The science page, the planets and the topography page.
void RegisterSciencePageTypes(Registry& r) {
    r.Class<ScienceExperience, PageExperience>("ScienceExperience")
        .Field("playableDirector", &ScienceExperience::playableDirector)
        .Field("scienceTimeline", &ScienceExperience::scienceTimeline)
        .Field("sciencePopup", &ScienceExperience::sciencePopup);
    // ResetExperience here belongs to the item. It is a different method from the one
    // PageExperience registers under the same name, so a call depends on which component it
    // addresses.
    r.Class<InteractiveSciencePopup, InteractiveItem>("InteractiveSciencePopup")
        .Field("playableDirector", &InteractiveSciencePopup::playableDirector)
        .Field("playableAsset", &InteractiveSciencePopup::playableAsset)
        .Field("professor", &InteractiveSciencePopup::professor)
        .Field("professorAnchor", &InteractiveSciencePopup::professorAnchor)
        .Field("professorPositionOrig", &InteractiveSciencePopup::professorPositionOrig)
        .Method("ResetExperience", &InteractiveSciencePopup::ResetExperience)
        .Method("TargetLost", &InteractiveSciencePopup::TargetLost);
    // A reset of this experience turns it off and on again, so a click on an item of another
    // experience in the same collection replays the planet's pop-in.
    r.Class<PlanetExperience, PageExperience>("PlanetExperience")
        .Field("planet", &PlanetExperience::planet)
        .Field("dayLength", &PlanetExperience::dayLength)
        .Field("tweenDuration", &PlanetExperience::tweenDuration);
    // planetData is a list of structs, which the registry can read and write only through the
    // FieldCodec specialisation in planet_data_codec.h; that is why the header is included here.
    // Reading an entry starts from a default PlanetData, so an omitted key gives the default and
    // not an earlier value. StartRevolution adds a routine on each call: bound to two events that
    // both fire, it moves the orbits two steps per frame.
    r.Class<SolarSystemExperience, PageExperience>("SolarSystemExperience")
        .Field("SolarSystem", &SolarSystemExperience::SolarSystem)
        .Field("orbitSpeed", &SolarSystemExperience::orbitSpeed)
        .Field("popInSound", &SolarSystemExperience::popInSound)
        .Field("planetData", &SolarSystemExperience::planetData)
        .Method("PlayPop", &SolarSystemExperience::PlayPop)
        .Method("StartRevolution", &SolarSystemExperience::StartRevolution);
    // VolumeOverTime takes two arguments, more than a scene-data call carries: its bound form is
    // ChangeAmbianceVolume.
    r.Class<TopographyExperience, PageExperience>("TopographyExperience")
        .Field("experience", &TopographyExperience::experience)
        .Field("ambiance", &TopographyExperience::ambiance)
        .Field("ding", &TopographyExperience::ding)
        .Field("changeTime", &TopographyExperience::changeTime)
        .Method("PlayAmbiance", &TopographyExperience::PlayAmbiance)
        .Method("Ding", &TopographyExperience::Ding)
        .Method("ChangeAmbianceVolume", &TopographyExperience::ChangeAmbianceVolume);
}

}  // namespace

// Bases registered in this function come before the classes that name them: PageExperience ahead
// of the three helpers, PortalExperience ahead of the two VR experiences, PortalItem ahead of its
// two items. Keep a new subclass below its base in the same way.
void RegisterArTypes(Registry& r) {
    // Starting an item's experience resets the page's other experiences.
    InteractiveItem::SetOwnerClick([](InteractiveItem& item) {
        // An item may stand outside any page experience; its click then has nothing to reset.
        if (!item.pageExperience) return;
        // The experience holds its collection weakly, so this is null before Init and after the
        // owner has released it. The local shared pointer keeps the collection alive while the
        // resets run. The clicked item's experience is left out so that its own content is not
        // reset: with experiences A, B and C and an item of B, only A and C are reset. Running
        // items within B are B's own concern, as when InteractiveModel turns off the current model
        // on a click.
        if (auto collection = item.pageExperience->collection())
            collection->ResetAllExceptThis(item.pageExperience.get());
    });
    // Only the page list and the mode switches are registered. The handler map, the current target
    // and the tracking results are run-time state and have no entry here.
    r.Class<ImageTargetManager, Behaviour>("ImageTargetManager")
        .Field("experiences", &ImageTargetManager::experiences)
        .Method("SetNormalMode", &ImageTargetManager::SetNormalMode)
        .Method("SetExtendedMode", &ImageTargetManager::SetExtendedMode)
        .Method("SetMultiMode", &ImageTargetManager::SetMultiMode);
    r.Class<ExperienceControl, Behaviour>("ExperienceControl")
        .Field("linked", &ExperienceControl::linked)
        .Field("numberOff", &ExperienceControl::numberOff)
        .Field("playableDirector", &ExperienceControl::playableDirector)
        .Field("usesReticle", &ExperienceControl::usesReticle)
        .Field("resetExperienceOnTargetLost", &ExperienceControl::resetExperienceOnTargetLost)
        .Field("skipOption", &ExperienceControl::skipOption)
        .Field("goToVRButton", &ExperienceControl::goToVRButton)
        .Field("playExpButton", &ExperienceControl::playExpButton)
        .Field("interactiveItem", &ExperienceControl::interactiveItem)
        .Method("TrackingFound", &ExperienceControl::TrackingFound)
        .Method("TrackingLost", &ExperienceControl::TrackingLost)
        .Method("PlayExperience", &ExperienceControl::PlayExperience)
        .Method("SkipExperience", &ExperienceControl::SkipExperience);
    // The class is abstract, so no component has exactly this type; the entry carries what its
    // subclasses share. The three methods forward to virtual ones, so a call by name reaches the
    // subclass's behaviour. Init, IntroComplete, TargetFound and TargetLost are not registered,
    // which leaves them to C++ callers.
    r.Class<PageExperience, Behaviour>("PageExperience")
        .Field("enableOnIntroComplete", &PageExperience::enableOnIntroComplete)
        .Field("models", &PageExperience::models)
        .Field("VRWarning", &PageExperience::VRWarning)
        .Method("TurnOnExperience", &PageExperience::TurnOnExperience)
        .Method("TurnOffExperience", &PageExperience::TurnOffExperience)
        .Method("ResetExperience", &PageExperience::ResetExperience);
    r.Class<CountingPageExperience, PageExperience>("CountingPageExperience")
        .Field("content", &CountingPageExperience::content)
        .Field("item", &CountingPageExperience::item)
        .Field("isOn", &CountingPageExperience::isOn)
        .Field("turnOnCount", &CountingPageExperience::turnOnCount)
        .Field("resetCount", &CountingPageExperience::resetCount)
        .Field("lostCount", &CountingPageExperience::lostCount);
    r.Class<CountingInteractiveItem, InteractiveItem>("CountingInteractiveItem")
        .Field("hoverCount", &CountingInteractiveItem::hoverCount)
        .Field("endHoverCount", &CountingInteractiveItem::endHoverCount)
        .Field("clickCount", &CountingInteractiveItem::clickCount)
        .Field("lostCount", &CountingInteractiveItem::lostCount);
    // The helpers name PageExperience as a base, so they run after its entry above.
    RegisterPageItemTypes(r);
    RegisterPopupAndTimelineTypes(r);
    RegisterSciencePageTypes(r);
    r.Class<ARBackButtonAnchor, Behaviour>("ARBackButtonAnchor");
    r.Class<ARChoiceButtonAnchor, Behaviour>("ARChoiceButtonAnchor");
    r.Class<ARBackButton, Behaviour>("ARBackButton").Field("sceneName", &ARBackButton::sceneName).Method("Clicked", &ARBackButton::Clicked);
    r.Class<ARChoiceButton, Behaviour>("ARChoiceButton")
        .Field("playOrSkip", &ARChoiceButton::playOrSkip)
        .Method("Clicked", &ARChoiceButton::Clicked);
    // particle_manager.h only forward-declares ParticleSystem; the full type for these two
    // references comes from the particle_system.h include above.
    r.Class<ParticleManager, Behaviour>("ParticleManager")
        .Field("teleport", &ParticleManager::teleport)
        .Field("transition", &ParticleManager::transition);
    // The portals into VR are page experiences and items like the others.
    r.Class<PortalExperience, PageExperience>("PortalExperience")
        .Field("vrScene", &PortalExperience::vrScene)
        .Field("warningSeconds", &PortalExperience::warningSeconds)
        .Field("countDownGUI1", &PortalExperience::countDownGUI1)
        .Field("countDownGUI2", &PortalExperience::countDownGUI2)
        .Method("TransitionToVR", &PortalExperience::TransitionToVR);
    // vrScene, the warning time and the countdown texts are registered once on PortalExperience,
    // so each VR experience adds only the item it works with.
    r.Class<VRExperience, PortalExperience>("VRExperience").Field("interactiveVR", &VRExperience::interactiveVR);
    r.Class<VRExperienceLab, PortalExperience>("VRExperienceLab").Field("interactiveVRLab", &VRExperienceLab::interactiveVRLab);
    r.Class<PortalItem, InteractiveItem>("PortalItem").Field("vrScene", &PortalItem::vrScene);
    r.Class<InteractiveVR, PortalItem>("InteractiveVR").Field("videoClip", &InteractiveVR::videoClip);
    r.Class<InteractiveVRLab, PortalItem>("InteractiveVRLab").Field("labVRData", &InteractiveVRLab::labVRData);
}

// Only static references are emptied: no object is destroyed here, and the click hook set by
// RegisterArTypes stays installed.
void ResetArStatics() {
    // The first manager keeps Instance and a later one does not replace it, so the reference has
    // to be emptied before another manager can take its place.
    ImageTargetManager::ResetStatics();
    ExperienceControl::ResetStatics();
    ARBackButtonAnchor::ResetStatics();
    ParticleManager::ResetStatics();
}

}  // namespace arbook
