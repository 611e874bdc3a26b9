#pragma once
// An engine service that advances a kind of component once per frame, at frame step 5 ahead of routines
// and tweens (see ServiceOrder), so a routine waiting for a sound, video, timeline or effect sees this frame's
// state. A component tracks itself when it starts playing; one that is disabled or dead drops out.
#include <algorithm>
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/object.h"
#include "platform/core/time.h"

namespace arbook {

template <class T>
class AdvanceService : public EngineService {
public:
    static AdvanceService& Get() {
        // Lives for the process, like the engine that calls it.
        static AdvanceService* service = new AdvanceService();
        return *service;
    }
    static void Track(T& component) {
        auto& list = Get().tracked_;
        if (std::none_of(list.begin(), list.end(), [&](const Ref<T>& r) { return r.get() == &component; }))
            list.emplace_back(&component);
    }

    void SchedulerStep() override {
        std::erase_if(tracked_, [](const Ref<T>& c) { return !c || !c->isActiveAndEnabled(); });
        auto snapshot = tracked_;
        for (auto& c : snapshot)
            if (c && c->isActiveAndEnabled()) c->Advance(Time::deltaTime);
    }
    void Reset() override { tracked_.clear(); }

private:
    std::vector<Ref<T>> tracked_;
};

}  // namespace arbook
