/*
 * Runs one coloring page from click to finish. A click starts the capture and the model's scale-in
 * side by side; when the tween ends, DelayedExperience launches the rocket, fires the page's
 * events and waits for finished before it turns the whole experience off through pageManager.
 * ColoringExperience switches the item and the optional live rendering, and live_ tells a capture
 * whether it has to pause that rendering and bring it back.
 */
#include "capture/coloring_page.h"

#include "accounts/record_progress.h"
#include "ar/page_items.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/routines/routine_scheduler.h"

namespace arbook {

namespace {

// The rocket of a rocket page lives in the flight scenes' folder, which this one sits beside: it is
// reached through its registered type, so a model without one (or a build without it) is left alone.
void CallRocket(const Ref<GameObject>& target, const char* method) {
    if (!target) return;
    Registry& registry = Registry::Get();
    if (Component* rocket = registry.FindComponent(*target, "FutureRocketLaunch")) registry.Call(*rocket, method, {});
}

}  // namespace

void InteractiveColoringPage::OnCreate() {
    pageExperience = gameObject()->GetComponentInParent<ColoringExperience>(true);
    if (renderCamera) renderCamera->SetEnabled(false);
    outline = page_items::FirstChildObject(*this);
}

void InteractiveColoringPage::HoveringBehavior() {
    if (IsTriggered()) page_items::ShowReticle(false);
    isHovering = true;
}

void InteractiveColoringPage::EndHoveringBehavior() {
    page_items::ShowReticle(true);
    page_items::ClearPreviousGaze();
    isHovering = false;
}

void InteractiveColoringPage::ClickedBehavior() {
    if (outline) outline->SetActive(false);
    StartRoutine(CaptureRoutine());
    // Without a model there is no tween to wait for, so the experience starts straight from the
    // click.
    if (!targetObject) {
        StartRoutine(DelayedExperience());
        return;
    }
    AudioToolkit::Play("whistling-deploy-woosh");
    CallRocket(targetObject, "ResetPos");
    // The model's own scale is read before it is set to zero, because the tween needs it as its
    // goal.
    const Vec3 scale = targetObject->transform()->localScale();
    targetObject->transform()->SetLocalScale(Vec3(0));
    // The tween goes on when the page is lost: the model is hidden then, yet the experience still runs.
    Tween::Scale(targetObject, scale, 1.25f).SetEase(Ease::OutBack).SetOnComplete([self = Ref<InteractiveColoringPage>(this)] {
        if (self) RoutineScheduler::Run(self->DelayedExperience(), self);
    });
    targetObject->SetActive(true);
    SetIsTriggered(true);
    if (auto recorder = GetComponent<RecordProgress>()) recorder->RegisterStepCompletion();
    page_items::ShowReticle(false);
}

Routine InteractiveColoringPage::CaptureRoutine() {
    // Live rendering pauses for the single capture, which would be ignored beside it.
    const bool live = live_ && regionCapture && regionCapture->isRenderingTexture;
    if (live) regionCapture->StopRenderingToTexture();
    if (renderCamera) renderCamera->SetEnabled(true);
    co_await EndOfFrame{};
    if (regionCapture) regionCapture->RenderSingleFrame();
    if (!live) {
        if (renderCamera) renderCamera->SetEnabled(false);
        co_return;
    }
    // The single capture clears isRenderingTexture when its routine ends. Starting live rendering
    // sooner would destroy the render texture that capture is still using.
    Until captured([capture = regionCapture] { return !capture || !capture->isRenderingTexture; });
    co_await captured;
    // live_ is read again because the page may have been turned off during the wait.
    if (live_ && regionCapture) regionCapture->BeginRenderingToTexture();
}

Routine InteractiveColoringPage::DelayedExperience() {
    co_await NextFrame{};
    co_await NextFrame{};
    CallRocket(targetObject, "Launch");
    experience.Invoke();
    // Holds the experience open until SetFinished is called.
    Until done([this] { return finished; });
    co_await done;
    if (pageManager) pageManager->TurnOffExperience();
}

void InteractiveColoringPage::TargetLost() {
    // Ends a capture that is still waiting on this item.
    StopAllRoutines();
    SetIsTriggered(false);
    gameObject()->SetActive(false);
    if (targetObject) {
        targetObject->SetActive(false);
        CallRocket(targetObject, "ResetPos");
    }
    if (outline) outline->SetActive(true);
}

void InteractiveColoringPage::TurnOffTarget() {
    if (targetObject) targetObject->SetActive(false);
    if (outline) outline->SetActive(true);
}

void ColoringExperience::Start() {
    // DelayedExperience turns the page off through this link; without it the experience would stay
    // on after finished is set.
    if (coloringPage) coloringPage->pageManager = Ref<ColoringExperience>(this);
}

void ColoringExperience::SetLiveRendering(bool on) {
    if (!liveColoring || !coloringPage || !coloringPage->regionCapture) return;
    InteractiveColoringPage& page = *coloringPage;
    page.live_ = on;
    if (page.renderCamera) page.renderCamera->SetEnabled(on);
    // BeginRenderingToTexture destroys and remakes the render texture on each call, so a rendering
    // that already runs is left alone.
    if (on && !page.regionCapture->isRenderingTexture) page.regionCapture->BeginRenderingToTexture();
    if (!on && page.regionCapture->isRenderingTexture) page.regionCapture->StopRenderingToTexture();
}

void ColoringExperience::TurnOnExperienceBehavior() {
    page_items::ShowReticle(true);
    if (!coloringPage) return;
    coloringPage->gameObject()->SetActive(true);
    if (coloringPage->outline) coloringPage->outline->SetActive(true);
    // Clears the mark of the last click, which would also make HoveringBehavior hide the reticle.
    coloringPage->SetIsTriggered(false);
    SetLiveRendering(true);
}

void ColoringExperience::TurnOffExperienceBehavior() {
    page_items::ShowReticle(false);
    // This clears live_ as well, so a capture still in progress does not start live rendering
    // again.
    SetLiveRendering(false);
    if (coloringPage) coloringPage->gameObject()->SetActive(false);
}

void ColoringExperience::ResetExperienceBehavior() {
    TurnOffExperience();
    TurnOnExperienceBehavior();
}

void ColoringExperience::TargetLostBehavior() {
    TurnOffExperience();
    // Turning off covers the item and the live rendering; the item's own TargetLost also hides the
    // model and puts the rocket back.
    if (coloringPage) coloringPage->TargetLost();
}

}  // namespace arbook
