#pragma once
// Planet pages: a planet that pops in and spins about its axis, and a solar system whose planets pop in
// and then travel their orbits, each with its own day, year and axial tilt. Neither records progress.
#include <string>
#include <vector>

#include "ar/page_experience.h"
#include "platform/routines/routine.h"

namespace arbook {

class PlanetExperience : public PageExperience {
public:
    // ---- designer-set ----
    Ref<Transform> planet;
    float dayLength = 0;  // seconds per turn about its own axis
    float tweenDuration = 1;  // seconds of the pop-in

protected:
    // Pops in from nothing to the scale it has now (so a pop-in cut short grows only to where it was).
    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override {
        TurnOffExperienceBehavior();
        TurnOnExperienceBehavior();
    }
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override { TurnOffExperienceBehavior(); }

private:
    Routine SpinRoutine();
};

class SolarSystemExperience : public PageExperience {
public:
    struct PlanetData {
        Ref<Transform> planetHolder;  // its world rotation carries the axial tilt
        Ref<GameObject> planet;  // spins about its own up axis
        Ref<GameObject> secondaryPlanet;  // optional: a ring or moon that pops in after the planet
        float showSecondaryObject = 0;  // seconds before the companion pops in
        float tweenDuration = 0;  // seconds of the planet's and of the companion's pop-in
        float daysPerOrbit = 0;  // divides the orbit speed
        float dayLength = 0;  // divides the spin speed
        float axisTilt = 0;  // degrees about the world z axis
    };

    // ---- designer-set ----
    Ref<GameObject> SolarSystem;  // its i-th child carries planet i around the sun
    float orbitSpeed = 1;  // multiplies every orbit and day speed
    std::string popInSound;
    std::vector<PlanetData> planetData;  // in the order of SolarSystem's children

    // Bound to timeline events and animation events.
    void PlayPop();
    // One more orbit routine: the orbits then advance once more per frame.
    void StartRevolution() { StartRoutine(OrbitRoutine()); }

protected:
    void TurnOnExperienceBehavior() override;
    // Turning off leaves the planets orbiting; only the page's loss stops them.
    void TurnOffExperienceBehavior() override {}
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

private:
    void PlanetsIn();
    Routine OrbitRoutine();
    // One frame of every orbit, tilt and day.
    void AdvanceOrbits(float dt);
};

}  // namespace arbook
