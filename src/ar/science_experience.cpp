/*
 * Plays the science timeline when the popup is clicked. Awake passes the player and the timeline
 * down to the popup, and a click that finds no player logs an error instead of playing. The click
 * changes both where the figure stands and whether it shows, and these are undone separately: a
 * reset hides it, a page loss moves it back.
 */
#include "ar/science_experience.h"

#include "platform/core/log.h"
#include "platform/timeline/timeline_player.h"

namespace arbook {

void ScienceExperience::Awake() {
    sciencePopup = gameObject()->GetComponentInChildren<InteractiveSciencePopup>(true);
    if (sciencePopup) sciencePopup->InitPlayableAssets(playableDirector, scienceTimeline);
    else Log::Error("ScienceExperience on \"" + gameObject()->name + "\" has no InteractiveSciencePopup below it");
}

void InteractiveSciencePopup::InitPlayableAssets(Ref<TimelinePlayer> _playableDirector, Ref<TimelineAsset> _playableAsset) {
    playableDirector = std::move(_playableDirector);
    playableAsset = std::move(_playableAsset);
}

void InteractiveSciencePopup::OnCreate() {
    pageExperience = gameObject()->GetComponentInParent<ScienceExperience>(true);
    // Without a professor at this point the stored position stays zero, and TargetLost would put a
    // figure assigned later at its parent's origin.
    if (professor) professorPositionOrig = professor->localPosition();
}

void InteractiveSciencePopup::ClickedBehavior() {
    if (professor) {
        if (professorAnchor) professor->SetPosition(professorAnchor->position());
        // Timelines here carry events, not activation: the figure that a reset hid comes back with the click.
        professor->gameObject()->SetActive(true);
    }
    if (playableDirector) playableDirector->Play(playableAsset);
    else Log::Error("InteractiveSciencePopup on \"" + gameObject()->name + "\" has no timeline player");
    page_items::ShowReticle(false);
}

void InteractiveSciencePopup::ResetExperience() {
    StopAllRoutines();
    if (playableDirector) playableDirector->Stop();
    if (professor) professor->gameObject()->SetActive(false);
}

void InteractiveSciencePopup::TargetLost() {
    StopAllRoutines();
    if (professor) professor->SetLocalPosition(professorPositionOrig);
}

}  // namespace arbook
