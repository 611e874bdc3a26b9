#pragma once
// The Earth world plays one timeline, which carries its animation and sound, and then takes the child back
// to the AR scene. The globe page of the AR scene pops its nature objects at once and its animals one after
// another, and hides them when the page is lost.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/routines/routine.h"

namespace arbook {

class ImageTargetHandler;
class TimelinePlayer;

class EarthVR : public Behaviour {
public:
    // ---- designer-set ----
    std::string arScene;     // the AR scene to return to
    float timeBeforeVO = 0;  // seconds between showing the back button and starting the timeline
    std::string ambiance;    // audio item that PlayAmbiance plays
    float timeAfterVO = 0;   // seconds after the timeline before leaving; negative: stay until the back button
    // The timeline player of this object, taken before the first frame.
    Ref<TimelinePlayer> director;

    // Bound to a timeline or animation event in scene data.
    void PlayAmbiance();
    // The back button's action: sound and timeline stop and the screen goes black; the scene routine then
    // leaves the way a finished timeline does.
    void GoBack();

    void Start() override;

private:
    Routine Run();
    void Leave();
    RoutineHandle run_;
};

class GlobeEnvironmentPopup : public Behaviour {
public:
    // ---- designer-set ----
    Ref<Transform> natureParent;  // its children are the nature objects
    Ref<Transform> animalParent;  // its children are the animals, shown in child order
    float animalDelayTime = 0;    // seconds before each animal
    Ref<ImageTargetHandler> trackableHandler;  // the page's handler; its events call the methods below

    // Every nature object pops in at once, then one "Pop".
    void ShowNature();
    // The animals pop in one after another, each after animalDelayTime, each with "Pop".
    void ShowAnimals();
    // Everything hidden again; an animal sequence under way stops.
    void TrackingLost();
    void TrackingFound() {}

private:
    Routine AnimalsInTurn();
    void ScaleIn(Transform& t);
    // The scale each popped object grows back to, so that a pop during a pop does not shrink it for good.
    std::unordered_map<std::uint64_t, Vec3> fullScales_;
};

class Registry;
// The world's classes for scene data (called by RegisterWorldsTypes).
void RegisterEarthVRTypes(Registry& r);

}  // namespace arbook
