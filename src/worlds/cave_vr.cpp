/*
 * Runs the cave scene: its sound, its timeline, the growth of its stalactites and the way out.
 * CaveVRExperience collects the stalactites on Awake, then on Start arms the back button, plays
 * the timeline and hands the restart to a scheduled routine. StartDrip and GrowStalactite pass the
 * timeline's cues on to the stalactites, each of which moves its own effects. The restart routine
 * and GoBack compete for how the scene ends, so GoBack has to stop the routine.
 */
#include "worlds/cave_vr.h"

#include "effects/effects_random.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/timeline/timeline_player.h"
#include "platform/tweens/tween.h"
#include "vr/vr_scene_steps.h"

namespace arbook {

// ---- CaveVRStalactite ----

void CaveVRStalactite::Awake() {
    // Invisible until it grows.
    if (scaleAnchor) {
        // Only Y is flattened; X and Z keep their designed thickness, since GrowStalactite tweens
        // Y alone.
        Vec3 s = scaleAnchor->transform()->localScale();
        s.y = 0;
        scaleAnchor->transform()->SetLocalScale(s);
    } else {
        Log::Warning("CaveVRStalactite on \"" + gameObject()->name + "\" has no scale anchor");
    }
    // Done after the flattening above, because the tip moves with the scale: the drops start from
    // where the tip is at zero length.
    if (dripParticleSystem && particleSystemAnchor)
        dripParticleSystem->transform()->SetPosition(particleSystemAnchor->position());
}

void CaveVRStalactite::StartDrip() {
    if (dripParticleSystem) dripParticleSystem->Play(true);
}

// Called on each tween update and once more on completion, so the effects end at the tip's final
// position.
void CaveVRStalactite::FollowTip() {
    if (!particleSystemAnchor) return;
    const Vec3 tip = particleSystemAnchor->position();
    if (twinkleEffect) twinkleEffect->SetPosition(tip);
    if (dripParticleSystem) dripParticleSystem->transform()->SetPosition(tip);
}

void CaveVRStalactite::GrowStalactite() {
    if (!scaleAnchor) return;
    Ref<CaveVRStalactite> self(this);
    // The tween can still call back after this component is destroyed, so both callbacks hold a
    // Ref and test it first.
    Tween::ScaleY(scaleAnchor, 1.0f, effects_random::Range(4.0f, 6.0f))
        .SetEase(Ease::InOutSine)
        .SetOnUpdate([self](float) {
            if (self) self->FollowTip();
        })
        .SetOnComplete([self] {
            if (!self) return;
            self->FollowTip();
            if (self->twinkleEffect) self->twinkleEffect->gameObject()->SetActive(false);
        });
}

// ---- CaveVRExperience ----

void CaveVRExperience::Awake() { caveVRStalactites = gameObject()->GetComponentsInChildren<CaveVRStalactite>(true); }

void CaveVRExperience::Start() {
    AudioToolkit::Play("CaveMusic");
    AudioToolkit::Play("DripLoop");
    Ref<CaveVRExperience> self(this);
    vr_scene::ShowBackButton("CaveVRExperience", [self] {
        if (self) self->GoBack();
    });
    if (!director) {
        // Nothing would end, so nothing starts over.
        Log::Warning("CaveVRExperience: no timeline to play");
        return;
    }
    director->Play();
    // The handle is kept so that GoBack can kill the routine; `self` is passed as its owner, tying
    // it to this script.
    loop = RoutineScheduler::Run(vr_scene::RestartAfterTimeline(director, [self] { return self->timeAfterVO; }), self);
}

void CaveVRExperience::GoBack() {
    vr_scene::StopAllAudio(0.5f);
    // Stopping the timeline also ends the wait inside RestartAfterTimeline. Without the kill that
    // follows, the routine would go on to reload this scene while the child is leaving it.
    if (director) director->Stop();
    RoutineScheduler::Kill(loop);
    Ref<CaveVRExperience> self(this);
    vr_scene::AfterFadeOut([self] {
        if (!self) return;
        if (self->director) self->director->Stop();
        vr_scene::BackToArScene(*self, self->arScene);
    });
}

void CaveVRExperience::StartDrip() {
    for (auto& s : caveVRStalactites)
        if (s) s->StartDrip();
}

void CaveVRExperience::GrowStalactite() {
    // The list is passed by value, so the routine walks its own copy across its waits even if the
    // member changes.
    RoutineScheduler::Run(GrowInTurn(caveVRStalactites), Ref<CaveVRExperience>(this));
}

Routine CaveVRExperience::GrowInTurn(std::vector<Ref<CaveVRStalactite>> stalactites) {
    for (auto& s : stalactites) {
        // The wait comes before each stalactite, the first included: with four of them the last
        // starts 1.4 to 6 s after the cue. Growth takes at least 4 s and a wait at most 1.5 s, so
        // neighbours overlap. A destroyed entry still costs its wait.
        co_await Seconds(effects_random::Range(0.35f, 1.5f));
        if (s) s->GrowStalactite();
    }
}

// ---- CaveVRDrip ----

void CaveVRDrip::OnParticleCollision(GameObject& other) {
    // The sound is placed at the other object of the collision, not at the object carrying this
    // script.
    AudioToolkit::Play("DripSingle", other.transform()->position());
}

// ---- registration ----

void RegisterCaveVRTypes(Registry& r) {
    // Scene data refers to fields and methods by these strings, so a renamed member should keep
    // its string here. `loop` is runtime state and is left out.
    r.Class<CaveVRExperience, Behaviour>("CaveVRExperience")
        .Field("caveVRStalactites", &CaveVRExperience::caveVRStalactites)
        .Field("director", &CaveVRExperience::director)
        .Field("arScene", &CaveVRExperience::arScene)
        .Field("timeAfterVO", &CaveVRExperience::timeAfterVO)
        .Method("StartDrip", &CaveVRExperience::StartDrip)
        .Method("GrowStalactite", &CaveVRExperience::GrowStalactite)
        .Method("GoBack", &CaveVRExperience::GoBack);
    r.Class<CaveVRStalactite, Behaviour>("CaveVRStalactite")
        .Field("scaleAnchor", &CaveVRStalactite::scaleAnchor)
        .Field("dripParticleSystem", &CaveVRStalactite::dripParticleSystem)
        .Field("twinkleEffect", &CaveVRStalactite::twinkleEffect)
        .Field("particleSystemAnchor", &CaveVRStalactite::particleSystemAnchor)
        .Method("StartDrip", &CaveVRStalactite::StartDrip)
        .Method("GrowStalactite", &CaveVRStalactite::GrowStalactite);
    r.Class<CaveVRDrip, Behaviour>("CaveVRDrip");
}

}  // namespace arbook
