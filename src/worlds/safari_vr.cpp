/*
 * Starts the safari's music and back button, and runs the animals' sequences so that a newly
 * chosen one replaces the last. The animals share one static reference to the animal in charge. A
 * click leads to Trigger, which fades out the previous holder, takes the reference and starts two
 * routines side by side, one for the sounds and one for the animations. The sound routine gives
 * the reference up after the narrator line, and from then on the same animal can be triggered
 * again.
 */
#include "worlds/safari_vr.h"

#include <algorithm>

#include "interaction/reticle_interaction.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "vr/vr_scene_steps.h"
#include "vr/xr_helper.h"

namespace arbook {

namespace {
// Seconds. PlayActiveAnimations also takes this off each clip's wait, so a change here moves the
// timing as well as the blend.
constexpr float kCrossFade = 0.5f;
constexpr float kSoundFade = 0.5f;
}  // namespace

// ---- SafariVRExperience ----

void SafariVRExperience::Awake() {
    // The binoculars only make sense on a plain screen; a headset has its own lenses.
    if (binocularsBorder) binocularsBorder->SetActive(!XRHelper::IsStereo);
}

void SafariVRExperience::Start() {
    AudioToolkit::Play("SafariMusic");
    Ref<SafariVRExperience> self(this);
    vr_scene::ShowBackButton("SafariVRExperience", [self] {
        if (self) self->GoBack();
    });
}

void SafariVRExperience::GoBack() { vr_scene::FadeOutToArScene(Ref<SafariVRExperience>(this), arScene); }

// ---- SafariVRAnimal ----

void SafariVRAnimal::Awake() {
    reticleInteraction = GetComponent<ReticleInteraction>();
    Ref<SafariVRAnimal> self(this);
    if (reticleInteraction) reticleInteraction->SetClickAction([self] {
            if (self) self->Trigger();
        });
    else Log::Error("SafariVRAnimal on \"" + gameObject()->name + "\" has no ReticleInteraction");
    // Without an animation the animal can still be triggered: CrossFadeTo then does nothing and
    // the sounds play alone.
    if (!animalAnimation) Log::Warning("SafariVRAnimal on \"" + gameObject()->name + "\" has no animation");
    else if (idleAnimationClip) animalAnimation->Play(idleAnimationClip->name);
}

void SafariVRAnimal::Trigger() {
    if (currentSafariVRAnimal.get() == this) return;  // its sequence keeps running
    // Empty when the last sequence ran to its end, in which case that animal has already let go
    // and needs no fade.
    if (auto previous = currentSafariVRAnimal) previous->FadeOut();
    currentSafariVRAnimal = Ref<SafariVRAnimal>(this);
    // Gazed at again after its release: the earlier animations must not run on beside the new ones.
    StopAllRoutines();
    StartRoutine(Trigger_Coroutine());
    StartRoutine(PlayActiveAnimations());
}

void SafariVRAnimal::FadeOut() {
    // The routines stop first, or they could still start a later sound or cross-fade away from
    // idle again.
    StopAllRoutines();
    CrossFadeTo(idleAnimationClip);
    AudioToolkit::Stop(animalAudio, kSoundFade);
    AudioToolkit::Stop(pmaxAudio, kSoundFade);
}

void SafariVRAnimal::CrossFadeTo(const Ref<AnimationClip>& clip) {
    if (animalAnimation && clip) animalAnimation->CrossFade(clip->name, kCrossFade);
}

// The second delay counts from the start of the animal's sound, not its end. With both delays at
// 0.5 s the narrator begins at 1 s, and a 6 s line frees the animal at 7 s.
Routine SafariVRAnimal::Trigger_Coroutine() {
    co_await Seconds(animalAudioDelay);
    AudioToolkit::Play(animalAudio);
    co_await Seconds(pmaxAudioDelay);
    AudioToolkit::Play(pmaxAudio);
    co_await Seconds(AudioToolkit::FirstClipLength(pmaxAudio));
    // Cleared only while it still names this animal, so another animal's turn is not wiped out.
    if (currentSafariVRAnimal.get() == this) currentSafariVRAnimal.Reset();
}

// A 2 s clip waits 1.5 s, so the next one blends in over its last 0.5 s; a 0.4 s clip gives max(0,
// -0.1) = 0 and no wait. The loop walks a copy, so changing the field during a wait cannot disturb
// it.
Routine SafariVRAnimal::PlayActiveAnimations() {
    // The clips overlap by their cross-fades; one shorter than a cross-fade hands over at once.
    const std::vector<Ref<AnimationClip>> clips = activeAnimationClips;
    for (const auto& clip : clips) {
        if (!clip) continue;
        CrossFadeTo(clip);
        const float wait = std::max(0.0f, static_cast<float>(clip->length) - kCrossFade);
        if (wait > 0) co_await Seconds(wait);
    }
    // An empty list, or one with only null clips, comes straight here.
    CrossFadeTo(idleAnimationClip);
}

// ---- registration ----

void RegisterSafariVRTypes(Registry& r) {
    r.Class<SafariVRExperience, Behaviour>("SafariVRExperience")
        .Field("arScene", &SafariVRExperience::arScene)
        .Field("binocularsBorder", &SafariVRExperience::binocularsBorder)
        .Method("GoBack", &SafariVRExperience::GoBack);
    r.Class<SafariVRAnimal, Behaviour>("SafariVRAnimal")
        .Field("animalAudioDelay", &SafariVRAnimal::animalAudioDelay)
        .Field("animalAudio", &SafariVRAnimal::animalAudio)
        .Field("pmaxAudioDelay", &SafariVRAnimal::pmaxAudioDelay)
        .Field("pmaxAudio", &SafariVRAnimal::pmaxAudio)
        .Field("animalAnimation", &SafariVRAnimal::animalAnimation)
        .Field("idleAnimationClip", &SafariVRAnimal::idleAnimationClip)
        .Field("activeAnimationClips", &SafariVRAnimal::activeAnimationClips)
        .Field("reticleInteraction", &SafariVRAnimal::reticleInteraction)
        .Method("FadeOut", &SafariVRAnimal::FadeOut);
}

void ResetSafariVRStatics() { SafariVRAnimal::ResetStatics(); }

}  // namespace arbook
