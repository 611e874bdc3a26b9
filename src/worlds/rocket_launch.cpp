/*
 * Two separate rocket behaviours, one moved by tweens and one by an animator and then frame by
 * frame. RocketLaunch keeps itself rocking through a chain of completion callbacks, which its
 * launch has to break before it can straighten the rocket and lift it. FutureRocketLaunch goes
 * from Launch to a delayed TakeOff, then to the animation, and after KeepRising to Update.
 * ResetPos ends that path at whatever stage it has reached and hides the object, ready for the
 * next OnEnable.
 */
#include "worlds/rocket_launch.h"

#include "effects/effects_random.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/particles/particle_system.h"
#include "platform/tweens/tween.h"

namespace arbook {

namespace {

// The roll of one rock: uniform between 0 and the multiplier (either sign).
float RandomRoll(float multiplier) {
    return effects_random::Range(0, multiplier);
}

void SetObjectsActive(const std::vector<Ref<ParticleSystem>>& systems, bool active) {
    for (const auto& system : systems)
        if (system) system->gameObject()->SetActive(active);
}

void SetObjectActive(const Ref<ParticleSystem>& system, bool active) {
    if (system) system->gameObject()->SetActive(active);
}

void Play(const Ref<ParticleSystem>& system) {
    if (system) system->Play();
}

}  // namespace

// ---- RocketLaunch ----

void RocketLaunch::Start() {
    startPosition = transform()->localPosition();
    startRotation = transform()->localRotation();
}

void RocketLaunch::Shake(float multiplier) {
    if (!Rocket) return;
    const Vec3 start = math::ToEuler(startRotation);
    Ref<RocketLaunch> self(this);
    // The roll replaces the recorded z angle instead of adding to it. With multiplier 10 the first
    // target lies in 0 to 10, the next in -10 to 0.
    Tween::RotateLocal(Rocket, Vec3(start.x, start.y, RandomRoll(multiplier)), 0.1f).SetOnComplete([self, multiplier] {
        if (self) self->Shake(-multiplier);
    });
}

void RocketLaunch::Launch(float speed) {
    if (!Rocket) return;
    // The running roll has to go first: its completion would start another Shake against the
    // straightening.
    Tween::Cancel(Rocket);
    Ref<RocketLaunch> self(this);
    Tween::RotateLocal(Rocket, math::ToEuler(startRotation), 0.1f).SetOnComplete([self, speed] {
        // InQuart starts very slowly: at speed 1 the target is local y 10, and halfway through the
        // time (5 s) only 1/16 of the way is covered.
        if (self && self->Rocket) Tween::MoveLocalY(self->Rocket, speed * 10, 10).SetEase(Ease::InQuart);
    });
}

void RocketLaunch::OnDisable() {
    if (Rocket) Tween::Cancel(Rocket);
    transform()->SetLocalPosition(startPosition);
    transform()->SetLocalRotation(startRotation);
}

// ---- FutureRocketLaunch ----

void FutureRocketLaunch::Start() { initialPos = transform()->position(); }

void FutureRocketLaunch::OnEnable() {
    if (audioSource) {
        audioSource->Stop();
        audioSource->clip = spawnSFX;
        audioSource->PlayDelayed(0.15f);
    }
    // TakeOff switches the thruster smoke objects off and ResetPos the other two, so each showing
    // has to switch them on again.
    SetObjectActive(MainSmoke, true);
    SetObjectActive(BottomSmoke, true);
    SetObjectsActive(thrusterSmoke, true);
}

void FutureRocketLaunch::PlaySound(const Ref<AudioClip>& clip, float volume) {
    if (!audioSource) return;
    audioSource->clip = clip;
    audioSource->volume = volume;
    audioSource->Play();
}

void FutureRocketLaunch::Launch() {
    if (!anim) return;
    for (const auto& smoke : thrusterSmoke) Play(smoke);
    PlaySound(launchBuildUpSFX, 0.2f);
    // ResetPos cancels by this same name, so the two strings must stay equal.
    Invoke("TakeOff", kBuildUpSeconds);
}

void FutureRocketLaunch::TakeOff() {
    // Taken again here because the object may have moved since Start; Update and ResetPos both
    // work from this point.
    initialPos = transform()->position();
    if (anim) anim->SetTrigger("Launch");
    PlaySound(LaunchSFX, 1);
    SetObjectsActive(thrusterSmoke, false);
    for (const auto& thruster : thrusters)
        if (thruster) thruster->SetActive(true);
    Play(MainSmoke);
    Play(MainSmoke2);
    Play(BottomSmoke);
    Play(BottomSmoke2);
}

void FutureRocketLaunch::KeepRising() {
    rising = true;
    // The animator goes off so that it and Update do not both drive the position.
    if (anim) anim->SetEnabled(false);
}

void FutureRocketLaunch::Update() {
    if (!rising) return;
    const Vec3 p = transform()->position();
    // x and z stay pinned to the take-off point while y builds on the current height, about 0.025
    // units a frame at 60 frames per second.
    transform()->SetPosition({initialPos.x, p.y + kRiseSpeed * Time::deltaTime, initialPos.z});
}

void FutureRocketLaunch::ResetPos() {
    // A hidden rocket must not take off later from a launch asked for before the reset.
    CancelInvoke("TakeOff");
    if (audioSource) audioSource->Stop();
    // Before KeepRising this script has not moved the object, so its position is left as it is.
    if (rising) transform()->SetPosition(initialPos);
    for (const auto& thruster : thrusters)
        if (thruster) thruster->SetActive(false);
    SetObjectActive(MainSmoke, false);
    SetObjectActive(BottomSmoke, false);
    gameObject()->SetActive(false);
    rising = false;
    if (anim) anim->SetEnabled(true);
}

}  // namespace arbook
