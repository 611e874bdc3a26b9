#include "ar/register_types.h"

#include "ar/ar_back_button_anchor.h"
#include "ar/ar_buttons.h"
#include "ar/ar_choice_button_anchor.h"
#include "ar/experience_control.h"
#include "ar/image_target_manager.h"
#include "ar/particle_manager.h"
#include "ar/test_page_experience.h"
#include "interaction/interactive_item.h"
#include "platform/core/registry.h"
#include "platform/particles/particle_system.h"
#include "platform/timeline/timeline_player.h"

namespace arbook {

void RegisterArTypes(Registry& r) {
    // Starting an item's experience resets the page's other experiences.
    InteractiveItem::SetOwnerClick([](InteractiveItem& item) {
        if (!item.pageExperience) return;
        if (auto collection = item.pageExperience->collection())
            collection->ResetAllExceptThis(item.pageExperience.get());
    });
    r.Class<ImageTargetManager, Behaviour>("ImageTargetManager")
        .Field("experiences", &ImageTargetManager::experiences)
        .Method("SetNormalMode", &ImageTargetManager::SetNormalMode)
        .Method("SetExtendedMode", &ImageTargetManager::SetExtendedMode)
        .Method("SetMultiMode", &ImageTargetManager::SetMultiMode);
    r.Class<ExperienceControl, Behaviour>("ExperienceControl")
        .Field("linked", &ExperienceControl::linked)
        .Field("numberOff", &ExperienceControl::numberOff)
        .Field("playableDirector", &ExperienceControl::playableDirector)
        .Field("usesReticle", &ExperienceControl::usesReticle)
        .Field("resetExperienceOnTargetLost", &ExperienceControl::resetExperienceOnTargetLost)
        .Field("skipOption", &ExperienceControl::skipOption)
        .Field("goToVRButton", &ExperienceControl::goToVRButton)
        .Field("playExpButton", &ExperienceControl::playExpButton)
        .Field("interactiveItem", &ExperienceControl::interactiveItem)
        .Method("TrackingFound", &ExperienceControl::TrackingFound)
        .Method("TrackingLost", &ExperienceControl::TrackingLost)
        .Method("PlayExperience", &ExperienceControl::PlayExperience)
        .Method("SkipExperience", &ExperienceControl::SkipExperience);
    r.Class<PageExperience, Behaviour>("PageExperience")
        .Field("enableOnIntroComplete", &PageExperience::enableOnIntroComplete)
        .Field("models", &PageExperience::models)
        .Field("VRWarning", &PageExperience::VRWarning)
        .Method("TurnOnExperience", &PageExperience::TurnOnExperience)
        .Method("TurnOffExperience", &PageExperience::TurnOffExperience)
        .Method("ResetExperience", &PageExperience::ResetExperience);
    r.Class<TestPageExperience, PageExperience>("TestPageExperience")
        .Field("content", &TestPageExperience::content)
        .Field("item", &TestPageExperience::item)
        .Field("isOn", &TestPageExperience::isOn)
        .Field("turnOnCount", &TestPageExperience::turnOnCount)
        .Field("resetCount", &TestPageExperience::resetCount)
        .Field("lostCount", &TestPageExperience::lostCount);
    r.Class<TestInteractiveItem, InteractiveItem>("TestInteractiveItem")
        .Field("hoverCount", &TestInteractiveItem::hoverCount)
        .Field("endHoverCount", &TestInteractiveItem::endHoverCount)
        .Field("clickCount", &TestInteractiveItem::clickCount)
        .Field("lostCount", &TestInteractiveItem::lostCount);
    r.Class<ARBackButtonAnchor, Behaviour>("ARBackButtonAnchor");
    r.Class<ARChoiceButtonAnchor, Behaviour>("ARChoiceButtonAnchor");
    r.Class<ARBackButton, Behaviour>("ARBackButton").Field("sceneName", &ARBackButton::sceneName).Method("Clicked", &ARBackButton::Clicked);
    r.Class<ARChoiceButton, Behaviour>("ARChoiceButton")
        .Field("playOrSkip", &ARChoiceButton::playOrSkip)
        .Method("Clicked", &ARChoiceButton::Clicked);
    r.Class<ParticleManager, Behaviour>("ParticleManager")
        .Field("teleport", &ParticleManager::teleport)
        .Field("transition", &ParticleManager::transition);
}

void ResetArStatics() {
    ImageTargetManager::ResetStatics();
    ExperienceControl::ResetStatics();
    ARBackButtonAnchor::ResetStatics();
    ParticleManager::ResetStatics();
}

}  // namespace arbook
