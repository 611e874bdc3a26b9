/*
 * Runs the planet pages by pairing scale tweens for the pop-in with endless routines that turn
 * things once per frame. Both kinds of page convert a turn length into degrees with the same
 * helper, so a length of 10 s and a frame of 0.02 s give 360 / 10 * 0.02 = 0.72 degrees. The
 * single planet stops spinning when its experience is turned off, while the solar system orbits
 * until the page is lost.
 */
#include "ar/planet_experience.h"

#include "ar/page_items.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/time.h"
#include "platform/tweens/tween.h"

namespace arbook {

namespace {

// Degrees of one frame for a full turn every `seconds` (none for a length of 0).
float TurnOf(float seconds, float dt) { return seconds != 0 ? 360.0f / seconds * dt : 0.0f; }

}  // namespace

void PlanetExperience::TurnOnExperienceBehavior() {
    StartRoutine(SpinRoutine());
    if (!planet) return;
    // The scale must be read before it is zeroed, as it is the size the tween grows back to.
    const Vec3 target = planet->localScale();
    planet->SetLocalScale(Vec3(0));
    planet->gameObject()->SetActive(true);
    Tween::Scale(planet, target, tweenDuration).SetEase(Ease::OutBack);
}

void PlanetExperience::TurnOffExperienceBehavior() {
    StopAllRoutines();
    if (planet) planet->gameObject()->SetActive(false);
}

Routine PlanetExperience::SpinRoutine() {
    while (true) {
        // The planet is tested on every pass, so the routine also runs harmlessly while the
        // reference is empty.
        if (planet) planet->Rotate(Vec3(0, 1, 0), TurnOf(dayLength, Time::deltaTime), Space::Self);
        co_await EndOfFrame{};
    }
}

void SolarSystemExperience::PlayPop() { AudioToolkit::Play(popInSound); }

void SolarSystemExperience::TurnOnExperienceBehavior() {
    PlanetsIn();
    StartRoutine(OrbitRoutine());
}

void SolarSystemExperience::TargetLostBehavior() {
    // Ends every orbit routine, including those StartRevolution added, so the next turn-on begins
    // again with one.
    StopAllRoutines();
    page_items::HideNowAndNextFrame({SolarSystem}, this);
}

void SolarSystemExperience::PlanetsIn() {
    for (const PlanetData& entry : planetData) {
        if (!entry.planet) continue;
        Transform* planet = entry.planet->transform();
        const Vec3 target = planet->localScale();
        planet->SetLocalScale(Vec3(0));
        auto popIn = Tween::Scale(entry.planet, target, entry.tweenDuration).SetEase(Ease::OutBack);
        if (!entry.secondaryPlanet) continue;
        // The companion and its times are copied into the callback, which runs after this loop and
        // its entry reference are gone.
        popIn.SetOnComplete([companion = entry.secondaryPlanet, time = entry.tweenDuration,
                             delay = entry.showSecondaryObject] {
            if (!companion) return;
            Tween::Scale(companion, companion->transform()->localScale(), time).SetFrom(Vec3(0)).SetDelay(delay);
        });
    }
}

Routine SolarSystemExperience::OrbitRoutine() {
    while (true) {
        AdvanceOrbits(Time::deltaTime);
        co_await EndOfFrame{};
    }
}

void SolarSystemExperience::AdvanceOrbits(float dt) {
    Transform* system = SolarSystem ? SolarSystem->transform() : nullptr;
    for (std::size_t i = 0; i < planetData.size(); ++i) {
        const PlanetData& entry = planetData[i];
        // An entry beyond the last child has nothing to carry it round, but it still gets its tilt
        // and its day below.
        if (system && static_cast<int>(i) < system->childCount())
            system->GetChild(static_cast<int>(i))
                ->Rotate(Vec3(0, 1, 0), orbitSpeed * TurnOf(entry.daysPerOrbit, dt), Space::Self);
        // An absolute world rotation, set after the orbit step: a holder beneath the orbiting
        // child keeps leaning the same way instead of being swept round with it.
        if (entry.planetHolder) entry.planetHolder->SetRotation(math::Euler(Vec3(0, 0, entry.axisTilt)));
        if (entry.planet)
            entry.planet->transform()->Rotate(Vec3(0, 1, 0), orbitSpeed * TurnOf(entry.dayLength, dt), Space::Self);
    }
}

}  // namespace arbook
