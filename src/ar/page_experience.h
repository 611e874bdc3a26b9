#pragma once
// The contract of every page experience (models, videos, audio, popups, portals, ...) and the per-page
// collection through which a page's ExperienceControl switches them.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace arbook {

class PageExperienceCollection;

class PageExperience : public Behaviour {
public:
    bool enableOnIntroComplete = false;
    std::vector<Ref<Transform>> models;
    Ref<GameObject> VRWarning;

    // The collection this experience belongs to (set once by Init); null before.
    std::shared_ptr<PageExperienceCollection> collection() const { return collection_.lock(); }

    void Init(const std::shared_ptr<PageExperienceCollection>& collection);
    void IntroComplete();
    void TurnOnExperience() { TurnOnExperienceBehavior(); }
    void TurnOffExperience() { TurnOffExperienceBehavior(); }
    void ResetExperience() { ResetExperienceBehavior(); }
    void TargetFound() { TargetFoundBehavior(); }
    void TargetLost() { TargetLostBehavior(); }

protected:
    friend class PageExperienceCollection;
    virtual void TurnOnExperienceBehavior() = 0;
    virtual void TurnOffExperienceBehavior() = 0;
    virtual void ResetExperienceBehavior() = 0;
    virtual void TargetFoundBehavior() = 0;
    virtual void TargetLostBehavior() = 0;

private:
    std::weak_ptr<PageExperienceCollection> collection_;
    bool hasCollection_ = false;
};

// Owned by its ExperienceControl; built once from the page object's experiences, in component order.
class PageExperienceCollection : public std::enable_shared_from_this<PageExperienceCollection> {
public:
    // Builds the collection and Init()s every experience with it.
    static std::shared_ptr<PageExperienceCollection> Create(std::vector<Ref<PageExperience>> experiences);

    const std::vector<Ref<PageExperience>>& pageExperiences() const { return pageExperiences_; }

    void IntroComplete();
    // Each experience's turn-on, then "Turning on <object name>".
    void TurnOnExperiences();
    void TurnOffExperiences();
    void TargetFound();
    void TargetLost();
    void ResetAll();
    // Resets every experience but `experience` (by identity).
    void ResetAllExceptThis(const PageExperience* experience);

private:
    template <class F>
    void ForEach(F&& fn);
    std::vector<Ref<PageExperience>> pageExperiences_;
};

}  // namespace arbook
