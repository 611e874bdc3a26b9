#pragma once
// One per printed page: hears the page's found and lost edges, decides whether the page's intro must
// play or was already seen, offers the play/skip choice where the page asks for it, and switches the
// page's experiences through its PageExperienceCollection.
#include <memory>

#include "ar/page_experience.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routines/routine.h"
#include "platform/tracker/image_target_handler.h"

namespace arbook {

class InteractiveItem;
class TimelinePlayer;

class ExperienceControl : public Behaviour {
public:
    // The controller of the page found last; survives scene loads (then a dead Ref whose
    // experienceNumber is still read). Emptied by ClearController.
    static inline Ref<ExperienceControl> currentController;
    // experienceNumber of the last controller that ran PlayExperience.
    static inline int lastExperience = 0;

    // ---- designer-set ----
    bool linked = false;
    int numberOff = 0;
    Ref<TimelinePlayer> playableDirector;
    bool usesReticle = false;
    bool resetExperienceOnTargetLost = false;
    bool skipOption = false;
    Ref<GameObject> goToVRButton;
    Ref<GameObject> playExpButton;
    Ref<InteractiveItem> interactiveItem;

    // ---- state ----
    int experienceNumber = -1;  // position in ImageTargetManager.experiences
    Ref<ImageTargetHandler> trackableHandler;
    Ref<Transform> imageTarget;
    std::shared_ptr<PageExperienceCollection> pageExperienceCollection;
    RoutineHandle directorCoroutine;

    bool IntroPlayed() const { return introPlayed_; }

    void TrackingFound();
    void TrackingLost();
    void PlayExperience();
    void SkipExperience();
    static void ClearController() { currentController.Reset(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Process-wide values back to their start (tests).
    static void ResetStatics();

private:
    Routine IntroWait();
    void TurnOnButtons();
    void TurnOffButtons();
    void SetReticle(bool on);
    void SetIntroPlayed(bool value) { introPlayed_ = value; }

    bool introPlayed_ = false;
    TargetEvent::Token foundToken_ = 0;
    TargetEvent::Token lostToken_ = 0;
};

}  // namespace arbook
