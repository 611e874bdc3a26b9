#pragma once
// Video experiences: screens on the page that play a video clip (through the screen's video player) or,
// without one, a timeline; one screen at a time. While a screen plays, the markers of every screen and of
// the page's portals hide.
#include <vector>

#include "ar/page_items.h"
#include "platform/render/material.h"
#include "platform/routines/routine.h"

namespace arbook {

class VideoExperience;
class TimelinePlayer;
class VideoPlayer;

class InteractiveVideo : public InteractiveItem {
public:
    Ref<VideoExperience> videoExperience;
    Ref<VideoPlayer> videoPlayer;  // on the item's own object, if any
    Ref<TimelinePlayer> director;  // on the item's own object, only when it has no video player
    bool video = false;            // plays a clip (true) or a timeline (false)
    Ref<GameObject> outline;       // the marker: the item's first child
    bool videoPlaying = false;

    void SetVideoControl(VideoExperience* _videoControl) { videoExperience = Ref<VideoExperience>(_videoControl); }
    // Ends playback at once and puts the screen back to idle. While a portal's transition runs, only this
    // screen's own playback is stopped and the scheduler's other routines go on.
    void TurnOffVideo();
    void TargetLost() override;

protected:
    void OnCreate() override;
    void HoveringBehavior() override { page_items::Hovering(videoPlaying); }
    void EndHoveringBehavior() override { page_items::EndHovering(videoPlaying); }
    void ClickedBehavior() override;

private:
    Routine PlaybackRoutine();
    RoutineHandle playback_;
};

using VideoExperienceBase = page_items::ItemExperience<
    VideoExperience, InteractiveVideo, &InteractiveVideo::SetVideoControl,
    &InteractiveVideo::videoPlaying, &InteractiveVideo::TurnOffVideo>;

class VideoExperience : public VideoExperienceBase {
public:
    // Every InteractiveVideo below this object, inactive ones included.
    std::vector<Ref<InteractiveVideo>> videoArray;
    Ref<Material> seeThruMaterial;      // on an idle screen
    Ref<Material> videoPlayerMaterial;  // on a screen playing a clip

    void TurnOffCurrentVideo() { TurnOffRunning(); }
    // Shows or hides the markers of every screen and of the portals below this object (active ones);
    // every screen's surface is disabled either way.
    void ManageVideoParticles(bool particleState);

private:
    friend VideoExperienceBase;
    std::vector<Ref<InteractiveVideo>>& Items() { return videoArray; }
};

}  // namespace arbook
