/*
 * Groups a page's experiences so that its controller can switch them together. Create takes the
 * list and ties each experience to the new collection; every later call goes through ForEach to
 * the matching behavior method.
 */
#include "ar/page_experience.h"

#include "platform/core/log.h"

namespace arbook {

void PageExperience::Init(const std::shared_ptr<PageExperienceCollection>& collection) {
    // An experience belongs to one collection for good: a second Init is logged and leaves the
    // first in place.
    if (hasCollection_) {
        Log::Error("ERROR: This PageExperience is already part of a collection.");
        return;
    }
    collection_ = collection;
    hasCollection_ = true;
}

void PageExperience::IntroComplete() {
    if (enableOnIntroComplete) TurnOnExperienceBehavior();
}

std::shared_ptr<PageExperienceCollection> PageExperienceCollection::Create(std::vector<Ref<PageExperience>> experiences) {
    auto c = std::make_shared<PageExperienceCollection>();
    c->pageExperiences_ = std::move(experiences);
    // Done here rather than in a constructor because Init needs the shared pointer that owns the
    // collection.
    for (auto& e : c->pageExperiences_) e->Init(c);
    return c;
}

// Dead experiences (destroyed with their component) get no more calls.
template <class F>
void PageExperienceCollection::ForEach(F&& fn) {
    // Walks a copy, so a behavior that changes the collection's list cannot invalidate the loop.
    auto list = pageExperiences_;
    for (auto& e : list)
        if (e) fn(*e);
}

void PageExperienceCollection::IntroComplete() {
    ForEach([](PageExperience& e) {
        if (e.enableOnIntroComplete) e.TurnOnExperienceBehavior();
    });
}

// Unlike IntroComplete this ignores enableOnIntroComplete, so all living experiences come on.
void PageExperienceCollection::TurnOnExperiences() {
    ForEach([](PageExperience& e) {
        e.TurnOnExperienceBehavior();
        Log::Info("Turning on " + e.gameObject()->name);
    });
}

void PageExperienceCollection::TurnOffExperiences() {
    ForEach([](PageExperience& e) { e.TurnOffExperienceBehavior(); });
}

void PageExperienceCollection::TargetFound() {
    ForEach([](PageExperience& e) { e.TargetFoundBehavior(); });
}

void PageExperienceCollection::TargetLost() {
    ForEach([](PageExperience& e) { e.TargetLostBehavior(); });
}

void PageExperienceCollection::ResetAll() {
    ForEach([](PageExperience& e) { e.ResetExperienceBehavior(); });
}

void PageExperienceCollection::ResetAllExceptThis(const PageExperience* experience) {
    ForEach([experience](PageExperience& e) {
        if (&e != experience) e.ResetExperienceBehavior();
    });
}

}  // namespace arbook
