#pragma once
// The safari world: music, animals standing in their idle loops, and a gazed-at animal that calls, is
// described by the narrator and runs through its active animations; one animal at a time. In full-screen
// mode a binoculars frame covers the view; the VR back button leads back to the AR scene.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routines/routine.h"

namespace arbook {

class Animation;
class AnimationClip;
class ReticleInteraction;

class SafariVRExperience : public Behaviour {
public:
    // ---- designer-set ----
    std::string arScene;               // the scene to return to
    Ref<GameObject> binocularsBorder;  // the frame over the full-screen view

    // The back button's action: sound and screen fade out, then the way back to arScene.
    void GoBack();

    void Awake() override;
    void Start() override;
};

class SafariVRAnimal : public Behaviour {
public:
    // The animal whose sequence is running; none at start, cleared when its narrator line has ended.
    static inline Ref<SafariVRAnimal> currentSafariVRAnimal;

    // The one on this object, taken on creation: its click (the reticle's dwell) triggers the animal.
    Ref<ReticleInteraction> reticleInteraction;

    // ---- designer-set ----
    float animalAudioDelay = 0.5f;  // seconds from the gaze to the animal's sound
    std::string animalAudio;        // audio item
    float pmaxAudioDelay = 0.5f;    // seconds from the animal's sound to the narrator line
    std::string pmaxAudio;          // audio item: the narrator line about this animal
    Ref<Animation> animalAnimation;
    Ref<AnimationClip> idleAnimationClip;
    std::vector<Ref<AnimationClip>> activeAnimationClips;  // played in order on each trigger

    // Back to idle and silence: its routines stop, idle cross-fades in over 0.5 s, both sounds fade out.
    void FadeOut();

    void Awake() override;

    static void ResetStatics() { currentSafariVRAnimal.Reset(); }

private:
    void Trigger();
    Routine Trigger_Coroutine();
    Routine PlayActiveAnimations();
    void CrossFadeTo(const Ref<AnimationClip>& clip);
};

class Registry;
// The world's classes for scene data (called by RegisterWorldsTypes).
void RegisterSafariVRTypes(Registry& r);
void ResetSafariVRStatics();

}  // namespace arbook
