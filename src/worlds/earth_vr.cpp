/*
 * Drives the Earth scene from fade-in to exit, and the pop-up objects on the globe page. EarthVR
 * keeps its sequence in one routine, Run, and GoBack steers that routine by stopping the timeline
 * and changing timeAfterVO. GlobeEnvironmentPopup shows children by activating them and growing
 * them from zero through ScaleIn; animals wait their turn in a routine that TrackingLost cancels.
 */
#include "worlds/earth_vr.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/timeline/timeline_player.h"
#include "platform/tracker/image_target_handler.h"
#include "platform/tweens/tween.h"
#include "vr/screen_fade.h"
#include "vr/vr_back_button.h"
#include "vr/vr_scene_steps.h"

namespace arbook {

// ---- EarthVR ----

void EarthVR::Start() { run_ = StartRoutine(Run()); }

Routine EarthVR::Run() {
    director = GetComponent<TimelinePlayer>();
    // As long as the screen fade's own fade-in on start takes.
    float fadeIn = 0;
    // With a delay of 1 s and a fade of 2 s the button is armed after 3 s; without a screen fade
    // the wait is zero.
    if (auto fade = ScreenFade::Instance) fadeIn = fade->timeBeforeFadeIn + fade->fadeTime;
    co_await Seconds(fadeIn);
    Ref<EarthVR> self(this);
    vr_scene::ShowBackButton("EarthVR", [self] {
        if (self) self->GoBack();
    });
    co_await Seconds(timeBeforeVO);
    if (director) {
        director->Play();
        While playing([self] { return self->director && self->director->isPlaying(); });
        co_await playing;
    } else {
        Log::Warning("EarthVR: no timeline to play");
    }
    // A scene without a timeline gets here too, so timeAfterVO then counts from the warning.
    if (timeAfterVO < 0) co_return;  // open until the back button is used
    co_await Seconds(timeAfterVO);
    Leave();
}

void EarthVR::Leave() {
    // Switched off before the fade begins, so the button can't be clicked during an exit that is
    // already under way.
    if (auto button = VrBackButton::instance) button->gameObject()->SetActive(false);
    Ref<EarthVR> self(this);
    vr_scene::AfterFadeOut([self] {
        if (self) vr_scene::BackToArScene(*self, self->arScene);
    });
}

void EarthVR::GoBack() {
    vr_scene::StopAllAudio(0.5f);
    // Stopping the timeline ends the wait in Run, which then reads timeAfterVO. Left at -1, Run
    // would finish without calling Leave; left at 5, it would hold the child for five more
    // seconds.
    if (director) director->Stop();
    // The scene routine now goes on as after a finished timeline, through the same way out.
    timeAfterVO = 0;
    Ref<EarthVR> self(this);
    vr_scene::AfterFadeOut([self] {
        vr_scene::StopAllAudio();
        // A scene kept open after its timeline has no routine left to lead the child out: leave from here.
        if (self && !self->run_.IsRunning()) vr_scene::BackToArScene(*self, self->arScene);
    });
}

void EarthVR::PlayAmbiance() { AudioToolkit::Play(ambiance); }

// ---- GlobeEnvironmentPopup ----

void GlobeEnvironmentPopup::ScaleIn(Transform& t) {
    const std::uint64_t id = t.InstanceId();
    // A pop still under way has not reached its full scale: grow to the one it was given.
    auto known = fullScales_.find(id);
    // Must be read before the cancel and the zero scale below. Example: an object of scale 2
    // popped again while at 0.6 takes 2 from the map, not 0.6. With no tween running the current
    // scale is used, so a size set since the last pop counts.
    const Vec3 full = known != fullScales_.end() && Tween::IsTweening(&t) ? known->second : t.localScale();
    fullScales_[id] = full;
    Tween::Cancel(&t);
    t.SetLocalScale({0, 0, 0});
    // OutBack overshoots, so the object swells slightly past `full` before settling on it.
    Tween::Scale(&t, full, 1.0f).SetEase(Ease::OutBack);
}

void GlobeEnvironmentPopup::ShowNature() {
    if (!natureParent) return;
    for (int i = 0; i < natureParent->childCount(); ++i) {
        // Activating and shrinking to zero happen within the same call, so the object isn't drawn
        // at full size before its pop.
        Transform* child = natureParent->GetChild(i);
        child->gameObject()->SetActive(true);
        ScaleIn(*child);
    }
    AudioToolkit::Play("Pop");
}

// Started on this component, which is what lets StopAllRoutines in TrackingLost end it.
void GlobeEnvironmentPopup::ShowAnimals() { StartRoutine(AnimalsInTurn()); }

Routine GlobeEnvironmentPopup::AnimalsInTurn() {
    if (!animalParent) co_return;
    for (int i = 0; i < animalParent->childCount(); ++i) {
        // The delay precedes the first animal as well: at 0.5 s, three animals appear at 0.5, 1.0
        // and 1.5 s.
        co_await Seconds(animalDelayTime);
        // The parent may be destroyed or lose children during the wait, so both are checked again
        // before GetChild.
        if (!animalParent || i >= animalParent->childCount()) co_return;
        Transform* child = animalParent->GetChild(i);
        child->gameObject()->SetActive(true);
        ScaleIn(*child);
        AudioToolkit::Play("Pop");
    }
}

void GlobeEnvironmentPopup::TrackingLost() {
    // The children are switched off, not the parents, because ShowNature and AnimalsInTurn
    // reactivate just the children.
    for (const Ref<Transform>& parent : {natureParent, animalParent}) {
        if (!parent) continue;
        for (int i = 0; i < parent->childCount(); ++i) parent->GetChild(i)->gameObject()->SetActive(false);
    }
    // Without this, animals still waiting their turn would appear after the page is lost.
    StopAllRoutines();
}

// ---- registration ----

void RegisterEarthVRTypes(Registry& r) {
    // Scene data binds to these strings. The routine handle and the scale map are runtime state
    // and stay out.
    r.Class<EarthVR, Behaviour>("EarthVR")
        .Field("arScene", &EarthVR::arScene)
        .Field("timeBeforeVO", &EarthVR::timeBeforeVO)
        .Field("ambiance", &EarthVR::ambiance)
        .Field("timeAfterVO", &EarthVR::timeAfterVO)
        .Field("director", &EarthVR::director)
        .Method("PlayAmbiance", &EarthVR::PlayAmbiance)
        .Method("GoBack", &EarthVR::GoBack);
    r.Class<GlobeEnvironmentPopup, Behaviour>("GlobeEnvironmentPopup")
        .Field("natureParent", &GlobeEnvironmentPopup::natureParent)
        .Field("animalParent", &GlobeEnvironmentPopup::animalParent)
        .Field("animalDelayTime", &GlobeEnvironmentPopup::animalDelayTime)
        .Field("trackableHandler", &GlobeEnvironmentPopup::trackableHandler)
        .Method("ShowNature", &GlobeEnvironmentPopup::ShowNature)
        .Method("ShowAnimals", &GlobeEnvironmentPopup::ShowAnimals)
        .Method("TrackingLost", &GlobeEnvironmentPopup::TrackingLost)
        .Method("TrackingFound", &GlobeEnvironmentPopup::TrackingFound);
}

}  // namespace arbook
