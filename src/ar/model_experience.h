#pragma once
// Model experiences: markers on the page from which a 3D model pops out with an overshoot, may spin, and
// narrates; when the narration ends the model goes and the markers come back. One model at a time.
#include <string>
#include <vector>

#include "ar/page_items.h"
#include "platform/core/math.h"
#include "platform/routines/routine.h"
#include "platform/tweens/tween.h"

namespace arbook {

class ModelExperience;

class InteractiveModel : public InteractiveItem {
public:
    // ---- designer-set ----
    Ref<GameObject> model;  // pops out; hidden while not playing
    bool spin = false;
    float secondsPerRevolution = 2;
    float scaleInTime = 0.5f;
    std::string audioID;  // the narration

    // ---- state ----
    Vec3 scale{1, 1, 1};  // the model's scale in the scene: the pop-in's target
    Ref<ModelExperience> modelExperience;
    Ref<GameObject> outline;  // the marker: the item's first child
    bool modelPlaying = false;

    void SetModelControl(ModelExperience* _modelControl) { modelExperience = Ref<ModelExperience>(_modelControl); }
    // Ends the model at once: every scheduler routine stopped, narration stopped, model hidden, markers back.
    void TurnOffModel();
    void TargetLost() override;

protected:
    void OnCreate() override;
    void HoveringBehavior() override { page_items::Hovering(modelPlaying); }
    void EndHoveringBehavior() override { page_items::EndHovering(modelPlaying); }
    void ClickedBehavior() override;

private:
    void PoppedIn();
    Routine SpinRoutine();
    Routine NarrationRoutine();
    TweenHandle popIn_;
};

using ModelExperienceBase = page_items::ItemExperience<
    ModelExperience, InteractiveModel, &InteractiveModel::SetModelControl,
    &InteractiveModel::modelPlaying, &InteractiveModel::TurnOffModel>;

class ModelExperience : public ModelExperienceBase {
public:
    // Every InteractiveModel below this object, inactive ones included, in hierarchy order.
    std::vector<Ref<InteractiveModel>> modelArray;

    void TurnOffCurrentModel() { TurnOffRunning(); }
    // Shows (true) or hides (false) every item's marker.
    void ManageModelParticles(bool particleState);

private:
    friend ModelExperienceBase;
    std::vector<Ref<InteractiveModel>>& Items() { return modelArray; }
};

}  // namespace arbook
