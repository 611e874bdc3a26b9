/*
 * Sets up the sky scenes and lets a gazed-at constellation take over from the one before. Awake
 * hides each label, and a click runs Trigger, which fades the label in, fades the previous
 * constellation out and records itself in the shared static reference. Choosing the same one again
 * does nothing while that reference still names it.
 */
#include "worlds/sky_scenes.h"

#include "interaction/gaze_reticle.h"
#include "interaction/reticle_interaction.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tweens/tween.h"
#include "platform/ui/text.h"
#include "worlds/space_world_exits.h"

namespace arbook {

void SkySceneScript::Start() {
    space_worlds::ShowBackButtonFor(*this, ScriptName());
    AudioToolkit::Play("Space");
    if (auto reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
}

void SkySceneScript::GoBack() { space_worlds::LeaveStraightTo(arScene); }

void ConstellationTrigger::Awake() {
    Ref<ConstellationTrigger> self(this);
    if (reticleInteraction) {
        reticleInteraction->SetClickAction([self] {
            if (self) self->Trigger();
        });
    } else {
        Log::Warning("ConstellationTrigger \"" + gameObject()->name + "\" has no reticle interaction");
    }
    if (labelText) {
        defaultColor = labelText->color;
        transparentColor = defaultColor;
        // Only alpha differs between the two colors, so a fade never shifts the hue.
        transparentColor.a = 0;
        labelText->color = transparentColor;
    }
}

void ConstellationTrigger::FadeLabelTo(const Color& color, bool easeOut) {
    if (!labelText) return;
    Ref<TextMesh> label = labelText;
    // With the old fade cancelled, the new one starts from the label's present color, even
    // halfway.
    Tween::Cancel(label->gameObject());
    auto fade = Tween::Value(label->gameObject(), label->color, color, 1, [label](const Color& c) {
        if (label) label->color = c;
    });
    fade.SetEase(easeOut ? Ease::OutSine : Ease::Linear);
}

void ConstellationTrigger::Trigger() {
    if (prevConstellationTrigger && prevConstellationTrigger.get() == this) return;
    FadeLabelTo(defaultColor, true);
    // This comes before Play: if both use the same audio item, stopping it afterwards would
    // silence the new narration.
    if (prevConstellationTrigger) prevConstellationTrigger->FadeOut();
    prevConstellationTrigger = Ref<ConstellationTrigger>(this);
    AudioToolkit::Play(targetingAudio);
}

void ConstellationTrigger::FadeOut() {
    AudioToolkit::Stop(targetingAudio, 0.5f);
    FadeLabelTo(transparentColor, false);
}

}  // namespace arbook
