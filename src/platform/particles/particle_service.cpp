/*
 * Keeps a list without duplicates of the systems to simulate, and advances them once per scheduler
 * step after dropping dead and disabled ones.
 */
#include "platform/particles/particle_service.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/particles/particle_system.h"

namespace arbook {

ParticleService& ParticleService::Get() {
    static ParticleService* service = new ParticleService();
    return *service;
}

void ParticleService::Track(ParticleSystem& system) {
    auto& list = Get().systems_;
    if (std::none_of(list.begin(), list.end(), [&](const Ref<ParticleSystem>& r) { return r.get() == &system; }))
        list.emplace_back(&system);
}

void ParticleService::SchedulerStep() {
    std::erase_if(systems_, [](const Ref<ParticleSystem>& s) { return !s || !s->isActiveAndEnabled(); });
    // Iterates over a copy: Advance can run collision handlers, and one that plays a system makes
    // Track grow systems_.
    auto snapshot = systems_;
    for (auto& s : snapshot)
        if (s && s->isActiveAndEnabled()) s->Advance(Time::deltaTime);
}

}  // namespace arbook
