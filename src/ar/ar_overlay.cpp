/*
 * Implements the overlay that accompanies an AR page: anchors that hold the current page, gaze
 * buttons that act on it, and the particle effects around a change of page. Anchors are connected
 * to a page and later disconnected; the buttons find their anchor once in Awake and ask it for the
 * page at each use, so a change of page reaches them without further wiring. Leaving the scene and
 * the transition effect both end in the shared screen fade when there is one.
 */
#include "ar/ar_back_button_anchor.h"
#include "ar/ar_buttons.h"
#include "ar/ar_choice_button_anchor.h"
#include "ar/experience_control.h"
#include "ar/particle_manager.h"
#include "interaction/gaze_reticle.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/particles/particle_system.h"
#include "platform/tweens/tween.h"
#include "vr/screen_fade.h"

namespace arbook {

// ---- back-button anchor ------------------------------------------------------------------------

void ARBackButtonAnchor::Awake() {
    // The first live anchor wins; a later one destroys its whole game object, not just this
    // component.
    if (Instance && Instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance = Ref<ARBackButtonAnchor>(this);
}

void ARBackButtonAnchor::ConnectToExperience(const Ref<ExperienceControl>& target) {
    CurrentExperience = target;
    // Moves before showing, so the button does not appear at its previous place. The position is
    // copied at this moment; a page that moves afterwards needs another call.
    if (target) transform()->SetPosition(target->transform()->position());
    gameObject()->SetActive(true);
}

void ARBackButtonAnchor::DisconnectFromExperience() {
    CurrentExperience.Reset();
    // Hides before moving to the origin, so the button is not seen jumping there.
    gameObject()->SetActive(false);
    transform()->SetPosition({0, 0, 0});
}

// ---- choice-button anchor ----------------------------------------------------------------------

void ARChoiceButtonAnchor::ConnectToExperience(const Ref<ExperienceControl>& target) {
    CurrentExperience = target;
    curExp = target;
    gameObject()->SetActive(true);
}

void ARChoiceButtonAnchor::DisconnectFromExperience() {
    CurrentExperience.Reset();
    curExp.Reset();
    gameObject()->SetActive(false);
}

// ---- buttons -----------------------------------------------------------------------------------

void OverlayButton::Hovering() {
    if (auto r = GazeReticle::instance()) r->ToggleOnOff(true);
}

void OverlayButton::EndHovering() {
    Ref<ExperienceControl> page = AttachedExperience();
    // The reticle stays on only if there is a page, its intro has played and it uses the reticle.
    // If one of the three fails, the reticle that Hovering turned on goes off again.
    if (!page || !page->IntroPlayed() || !page->usesReticle)
        if (auto r = GazeReticle::instance()) r->ToggleOnOff(false);
}

// Looked up once, so the button must already sit below its anchor when it awakes. Without an
// anchor, AttachedExperience returns an empty reference, which callers treat as no page.
void ARBackButton::Awake() { arBackButtonAnchor = gameObject()->GetComponentInParent<ARBackButtonAnchor>(true); }

Ref<ExperienceControl> ARBackButton::AttachedExperience() const {
    return arBackButtonAnchor ? arBackButtonAnchor->CurrentExperience : Ref<ExperienceControl>();
}

void ARBackButton::Clicked() {
    Screen::SetSleepTimeout(SleepTimeout::SystemSetting);
    ExperienceControl::ClearController();
    // The callback may run after the fade, when this button could be gone, so it captures a copy
    // of the name and not `this`.
    std::string scene = sceneName;
    auto load = [scene] { Engine::Get().LoadScene(scene); };
    if (ScreenFade::Instance) {
        ScreenFade::Instance->FadeOut(load);
    } else {
        Log::Warning("ARBackButton: no screen fade in the scene; loading \"" + scene + "\" at once");
        load();
    }
}

void ARChoiceButton::Awake() {
    arChoiceButtonAnchor = gameObject()->GetComponentInParent<ARChoiceButtonAnchor>(true);
}

Ref<ExperienceControl> ARChoiceButton::AttachedExperience() const {
    return arChoiceButtonAnchor ? arChoiceButtonAnchor->CurrentExperience : Ref<ExperienceControl>();
}

void ARChoiceButton::Clicked() {
    Ref<ExperienceControl> page = AttachedExperience();
    if (!page) return;
    if (playOrSkip) page->PlayExperience();
    else page->SkipExperience();
}

// ---- particle manager --------------------------------------------------------------------------

void ParticleManager::Awake() {
    if (Instance && Instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance = Ref<ParticleManager>(this);
}

void ParticleManager::OnDestroy() {
    // A duplicate destroyed by Awake also ends up here, and it must not clear the reference to the
    // manager that stays.
    if (Instance.get() == this) Instance.Reset();
}

void ParticleManager::ConnectToExperience(const Ref<Transform>& target) {
    if (target) transform()->SetPosition(target->position());
    gameObject()->SetActive(true);
}

void ParticleManager::DisconnectFromExperience() {
    for (const auto& effect : {teleport, transition}) {
        if (!effect) continue;
        // Clears the live particles too, so none are left over when the effect is shown for the
        // next page.
        effect->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        effect->gameObject()->SetActive(false);
    }
    gameObject()->SetActive(false);
    transform()->SetPosition({0, 0, 0});
}

void ParticleManager::TransitionEffect(std::function<void()> onComplete) {
    if (!transition) return;
    GameObject* effect = transition->gameObject();
    effect->SetActive(true);
    // Starts from nothing, grows to 0.2 in 1.4 s, then to 20 in 3 s, so the fade begins about 4.4
    // s after the call. The steps are chained through completion callbacks, and the function
    // returns at once; `target` and `onComplete` are therefore captured by value.
    effect->transform()->SetLocalScale({0, 0, 0});
    Ref<GameObject> target(effect);
    Tween::Scale(target, Vec3(0.2f), 1.4f).SetOnComplete([target, onComplete] {
        Tween::Scale(target, Vec3(20.0f), 3.0f).SetOnComplete([onComplete] {
            if (ScreenFade::Instance) ScreenFade::Instance->FadeOut(onComplete);
            else if (onComplete) onComplete();
        });
    });
}

}  // namespace arbook
