/*
 * Copies out references to the scene's live roots, in order, skipping dead ones.
 */
#include "platform/core/scene.h"

namespace arbook {

std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
    std::vector<Ref<GameObject>> out;
    for (const auto& r : roots_)
        if (r->IsAlive()) out.emplace_back(r.get());
    return out;
}

}  // namespace arbook
