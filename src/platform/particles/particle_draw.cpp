/*
 * Feeds particles to rendering: for each camera, CollectDraws walks the enabled systems and copies
 * position, size and colour of their particles into one draw item per visible system. The
 * simulation's own particles are only read.
 */
#include "platform/particles/particle_draw.h"

#include "platform/core/game_object.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/rendering.h"

namespace arbook {

namespace {

class ParticleDrawSource : public DrawSource {
public:
    void CollectDraws(Camera& camera, bool, std::vector<DrawItem>& out) override {
        for (ParticleSystem* ps : ParticleSystem::Enabled()) {
            if (!ps->IsAlive() || !ps->isActiveAndEnabled() || ps->particles().empty()) continue;
            const int layer = ps->gameObject()->layer;
            // The range test must come first, since shifting by a negative count or by 32 and more
            // is undefined. Layer 3 tests mask bit 8.
            if (layer < 0 || layer > 31 || !(static_cast<unsigned>(camera.cullingMask) & (1u << layer))) continue;
            DrawItem& item = out.emplace_back();
            item.kind = DrawKind::Particles;
            item.source = Ref<Component>(ps);
            item.particles.reserve(ps->particles().size());
            for (const Particle& p : ps->particles()) item.particles.push_back({p.position, p.size, p.color});
        }
    }
};

}  // namespace

void InstallParticleDrawSource() {
    static ParticleDrawSource source;
    Rendering::AddDrawSource(&source);
}

}  // namespace arbook
