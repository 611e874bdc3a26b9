#pragma once
// The cave world: cave music and a dripping loop play while the narrated timeline runs; at its marks water
// starts dripping from every stalactite and the stalactites grow one after another, a twinkle riding on
// each growing tip. Drops that hit the cave make a drip sound. After the timeline the scene starts over;
// the VR back button leads back to the AR scene.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/particles/particle_system.h"
#include "platform/routines/routine.h"

namespace arbook {

class TimelinePlayer;

class CaveVRStalactite : public Behaviour {
public:
    // ---- designer-set ----
    Ref<GameObject> scaleAnchor;          // scaled along its local Y to grow the stalactite
    Ref<ParticleSystem> dripParticleSystem;  // the drops falling from the tip
    Ref<Transform> twinkleEffect;         // the sparkle at the tip while it grows
    Ref<Transform> particleSystemAnchor;  // the tip; moves with scaleAnchor's scale

    // The drip system and the systems below it start.
    void StartDrip();
    // Local Y scale to 1 over 4 to 6 s (easeInOutSine), the tip effects riding along; the twinkle goes off
    // at the end.
    void GrowStalactite();

    void Awake() override;

private:
    void FollowTip();
};

class CaveVRExperience : public Behaviour {
public:
    // Every stalactite among the descendants, inactive ones too, in hierarchy order (taken on creation).
    std::vector<Ref<CaveVRStalactite>> caveVRStalactites;
    // ---- designer-set ----
    Ref<TimelinePlayer> director;  // the narrated timeline
    std::string arScene;           // the scene to return to
    float timeAfterVO = 0;         // seconds after the timeline before the scene starts over; negative: never
    // The restart loop on the routine scheduler, so that leaving can stop it.
    RoutineHandle loop;

    // Bound to the timeline's marks in scene data.
    void StartDrip();
    void GrowStalactite();
    // The back button's action: sound, timeline and restart loop stop, the screen fades, the way back.
    void GoBack();

    void Awake() override;
    void Start() override;

private:
    static Routine GrowInTurn(std::vector<Ref<CaveVRStalactite>> stalactites);
};

// On the object that the drops' particle collisions reach: a drip sound where the drop came from.
class CaveVRDrip : public Behaviour, public IParticleCollisionHandler {
public:
    void OnParticleCollision(GameObject& other) override;
};

class Registry;
// The world's classes for scene data (called by RegisterWorldsTypes).
void RegisterCaveVRTypes(Registry& r);

}  // namespace arbook
