#pragma once
// Rockets that fly. RocketLaunch rocks a rocket from side to side before lift-off and then flies it up its
// local Y axis (scene events call it). FutureRocketLaunch is the colored rocket model: it puffs smoke when
// shown, builds up thrust, takes off through its animation, keeps rising by script, and can be reset.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace arbook {

class Animator;
class AudioClip;
class AudioSource;
class ParticleSystem;
class Registry;
class Transform;

class RocketLaunch : public Behaviour {
public:
    Vec3 startPosition{0, 0, 0};          // own local position, recorded before the first frame
    Quat startRotation = math::Identity();  // own local rotation, recorded before the first frame
    float shakeMultiplier = 1;             // degrees
    float flySpeed = 1;
    Ref<Transform> Rocket;

    void Shake() { Shake(shakeMultiplier); }
    // Rocks to a random roll between 0 and `multiplier` degrees in 0.1 s, then the other way, without end.
    void Shake(float multiplier);
    void Launch() { Launch(flySpeed); }
    // Stops the rocking, straightens up in 0.1 s, then rises to speed x 10 along local Y over 10 s.
    void Launch(float speed);

    void Start() override;
    void OnDisable() override;
};

class FutureRocketLaunch : public Behaviour {
public:
    static constexpr float kBuildUpSeconds = 29;
    static constexpr float kRiseSpeed = 1.5f;  // units per second once the script raises it

    // ---- designer-set ----
    std::vector<Ref<GameObject>> thrusters;
    Ref<ParticleSystem> MainSmoke;
    Ref<ParticleSystem> MainSmoke2;
    Ref<ParticleSystem> BottomSmoke;
    Ref<ParticleSystem> BottomSmoke2;
    Ref<ParticleSystem> BottomSmoke3;  // kept for the scene data; not played
    std::vector<Ref<ParticleSystem>> thrusterSmoke;
    Ref<AudioSource> audioSource;
    Ref<AudioClip> LaunchSFX;
    Ref<AudioClip> spawnSFX;
    Ref<AudioClip> launchBuildUpSFX;
    Ref<Animator> anim;

    // ---- state ----
    Vec3 initialPos{0, 0, 0};
    bool rising = false;

    // The build-up, then the take-off 29 s later; nothing without an animator.
    void Launch();
    // From here on the script raises the rocket instead of its animation (an animation event calls it).
    void KeepRising();
    // Back to hidden: sound, flames and smoke off, back where it rose from, any pending take-off dropped.
    void ResetPos();

    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    friend void RegisterWorldsTypes(Registry& registry);
    void TakeOff();
    void PlaySound(const Ref<AudioClip>& clip, float volume);
};

}  // namespace arbook
