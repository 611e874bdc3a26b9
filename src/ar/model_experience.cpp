#include "ar/model_experience.h"

#include "accounts/record_progress.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/routines/routine_scheduler.h"

namespace arbook {

void ModelExperience::ManageModelParticles(bool particleState) { page_items::ShowOutlines(modelArray, particleState); }

void InteractiveModel::OnCreate() {
    pageExperience = gameObject()->GetComponentInParent<ModelExperience>(true);
    if (model) scale = model->transform()->localScale();
    outline = page_items::FirstChildObject(*this);
}

void InteractiveModel::ClickedBehavior() {
    if (modelPlaying) return;
    if (!model) {
        Log::Error("InteractiveModel on \"" + gameObject()->name + "\" has no model to show");
        return;
    }
    if (modelExperience) modelExperience->TurnOffCurrentModel();
    modelPlaying = true;
    if (modelExperience) modelExperience->ManageModelParticles(false);
    SetIsTriggered(true);
    page_items::ShowReticle(false);
    model->SetActive(true);
    model->transform()->SetLocalScale(Vec3(0));
    model->transform()->SetLocalRotation(math::Identity());
    if (spin) RoutineScheduler::Run(SpinRoutine(), this);
    // The model may live apart from the item: the completion checks that the item is still there.
    popIn_ = Tween::Scale(model, scale, scaleInTime)
                 .SetEase(Ease::OutBack)
                 .SetOnComplete([self = Ref<InteractiveModel>(this)] {
                     if (self) self->PoppedIn();
                 });
}

void InteractiveModel::PoppedIn() {
    popIn_ = {};
    RoutineScheduler::Run(NarrationRoutine(), this);
    if (auto recorder = GetComponent<RecordProgress>()) recorder->RegisterStepCompletion();
}

Routine InteractiveModel::SpinRoutine() {
    // From the next frame on: the model first shows at the identity rotation.
    while (true) {
        co_await NextFrame{};
        if (model && secondsPerRevolution != 0)
            model->transform()->Rotate(Vec3(0, 1, 0), 360.0f / secondsPerRevolution * Time::deltaTime, Space::Self);
    }
}

Routine InteractiveModel::NarrationRoutine() {
    Until ended([this] { return !AudioToolkit::IsPlaying(audioID); });  // named: GCC 12 mishandles awaited temporaries
    AudioToolkit::Play(audioID);
    co_await ended;
    page_items::ContentEnded(*this, outline, modelPlaying);
    TurnOffModel();
}

void InteractiveModel::TurnOffModel() {
    SetIsTriggered(false);
    modelPlaying = false;
    RoutineScheduler::KillAll();
    // A pop-in cut short is not a completed one: it neither narrates nor records a step.
    popIn_.Cancel();
    popIn_ = {};
    AudioToolkit::Stop(audioID);
    if (model) model->SetActive(false);
    if (outline) {
        outline->SetActive(true);
        if (modelExperience) modelExperience->ManageModelParticles(true);
    }
}

void InteractiveModel::TargetLost() {
    TurnOffModel();
    gameObject()->SetActive(false);
}

}  // namespace arbook
