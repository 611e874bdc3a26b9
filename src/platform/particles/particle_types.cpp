/*
 * Ties the particle module structs to scene data and makes the particle system known to the
 * engine. A static table per module pairs each JSON key with a struct member, and the FieldCodec
 * specialisations forward reading, writing and type names to that table. The registration function
 * then lists the modules as fields of ParticleSystem, along with its methods, state report and
 * per-frame service. The specialisations have to stand before that function, because C++ requires
 * one to be declared before its first use would instantiate the general template.
 */
#include <functional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/particles/particle_draw.h"
#include "platform/particles/particle_service.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/register_types.h"

namespace arbook {

namespace {
// A module in scene data: an object of its named values; a key it leaves out keeps the default.
template <class S>
class ModuleSchema {
public:
    explicit ModuleSchema(std::string what) : what_(std::move(what)) {}
    // Erases the member's type M: both lambdas capture only the member pointer, so floats, bools,
    // colours and enums share one entry list. Keys must be unique within a schema, since Find
    // stops at the first match while Write would keep the value of the last.
    template <class M>
    ModuleSchema& Add(const char* key, M S::*member) {
        entries_.push_back({key,
                            [member](S& s, const nlohmann::json& v, const ReadContext& ctx) {
                                FieldCodec<M>::Read(s.*member, v, ctx);
                            },
                            [member](const S& s, WriteContext& ctx) { return FieldCodec<M>::Write(s.*member, ctx); }});
        return *this;
    }
    std::string TypeName() const { return what_ + " module {\"name\": value, ...}"; }
    // Changes s in place, so a key left out keeps whatever s held before the call, which is the
    // default only for a fresh struct. Members are assigned one by one, so those read ahead of a
    // bad key have already changed when the failure is raised.
    void Read(S& s, const nlohmann::json& v, const ReadContext& ctx) const {
        if (!v.is_object()) ctx.Fail(TypeName(), v);
        for (auto& [key, value] : v.items()) {
            const Entry* e = Find(key);
            // The next line dereferences e, so this relies on FailText not returning. An unknown
            // key is an error rather than ignored, which makes a misspelt setting show up at load.
            if (!e) ctx.At(key).FailText("unknown key \"" + key + "\" in the " + what_ + " module");
            e->read(s, value, ctx.At(key));
        }
    }
    // Writes every entry, also those still at their default. Starting from an empty object makes a
    // schema without entries give {} instead of null.
    nlohmann::json Write(const S& s, WriteContext& ctx) const {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& e : entries_) out[e.key] = e.write(s, ctx);
        return out;
    }

private:
    struct Entry {
        std::string key;
        std::function<void(S&, const nlohmann::json&, const ReadContext&)> read;
        std::function<nlohmann::json(const S&, WriteContext&)> write;
    };
    // The pointer leads into entries_ and would dangle after another Add; the schemas below are
    // const once built, so theirs stay valid.
    const Entry* Find(const std::string& key) const {
        for (const auto& e : entries_)
            if (e.key == key) return &e;
        return nullptr;
    }
    std::string what_;
    std::vector<Entry> entries_;
};

// Built on the first call and then shared. Add returns a reference to the temporary, so the static
// is a copy of it; that works because the lambdas hold member pointers and never the schema's
// address. A new MainModule setting needs an Add here too, or scene data naming it is refused and
// Write leaves it out.
const ModuleSchema<MainModule>& MainSchema() {
    static const auto schema = ModuleSchema<MainModule>("main")
                                   .Add("duration", &MainModule::duration)
                                   .Add("loop", &MainModule::loop)
                                   .Add("startLifetime", &MainModule::startLifetime)
                                   .Add("startSpeed", &MainModule::startSpeed)
                                   .Add("startSize", &MainModule::startSize)
                                   .Add("startSizeMultiplier", &MainModule::startSizeMultiplier)
                                   .Add("startColor", &MainModule::startColor)
                                   .Add("gravityModifier", &MainModule::gravityModifier)
                                   .Add("simulationSpeed", &MainModule::simulationSpeed)
                                   .Add("maxParticles", &MainModule::maxParticles)
                                   .Add("playOnAwake", &MainModule::playOnAwake);
    return schema;
}
const ModuleSchema<EmissionModule>& EmissionSchema() {
    static const auto schema = ModuleSchema<EmissionModule>("emission")
                                   .Add("enabled", &EmissionModule::enabled)
                                   .Add("rateOverTime", &EmissionModule::rateOverTime);
    return schema;
}
const ModuleSchema<ShapeModule>& ShapeSchema() {
    static const auto schema = ModuleSchema<ShapeModule>("shape")
                                   .Add("enabled", &ShapeModule::enabled)
                                   .Add("shapeType", &ShapeModule::shapeType)
                                   .Add("radius", &ShapeModule::radius)
                                   .Add("angle", &ShapeModule::angle);
    return schema;
}
// The string "trails" only words the error and type texts; the key in scene data comes from the
// Field call in the registration, so the two are kept equal by hand.
const ModuleSchema<TrailModule>& TrailSchema() {
    static const auto schema = ModuleSchema<TrailModule>("trails")
                                   .Add("enabled", &TrailModule::enabled)
                                   .Add("widthOverTrailMultiplier", &TrailModule::widthOverTrailMultiplier)
                                   .Add("minVertexDistance", &TrailModule::minVertexDistance)
                                   .Add("maxPoints", &TrailModule::maxPoints);
    return schema;
}
const ModuleSchema<NoiseModule>& NoiseSchema() {
    static const auto schema = ModuleSchema<NoiseModule>("noise")
                                   .Add("enabled", &NoiseModule::enabled)
                                   .Add("strength", &NoiseModule::strength)
                                   .Add("frequency", &NoiseModule::frequency);
    return schema;
}
// collidesWith goes through as a plain int, so its default of all layers, ~0, is the number -1.
const ModuleSchema<CollisionModule>& CollisionSchema() {
    static const auto schema = ModuleSchema<CollisionModule>("collision")
                                   .Add("enabled", &CollisionModule::enabled)
                                   .Add("collidesWith", &CollisionModule::collidesWith)
                                   .Add("bounce", &CollisionModule::bounce)
                                   .Add("lifetimeLoss", &CollisionModule::lifetimeLoss)
                                   .Add("sendCollisionMessages", &CollisionModule::sendCollisionMessages);
    return schema;
}
}  // namespace

// Schema is the name of a function, called on each use, so no table is built before it is needed.
// The macro must be expanded in namespace arbook itself, outside the unnamed one, because a
// specialisation belongs to the namespace of its template.
#define ARBOOK_MODULE_CODEC(Module, Schema)                                                                     \
    template <>                                                                                                 \
    struct FieldCodec<Module> {                                                                                 \
        static std::string TypeName() { return Schema().TypeName(); }                                          \
        static void Read(Module& m, const nlohmann::json& v, const ReadContext& ctx) { Schema().Read(m, v, ctx); } \
        static nlohmann::json Write(const Module& m, WriteContext& ctx) { return Schema().Write(m, ctx); }     \
    };
ARBOOK_MODULE_CODEC(MainModule, MainSchema)
ARBOOK_MODULE_CODEC(EmissionModule, EmissionSchema)
ARBOOK_MODULE_CODEC(ShapeModule, ShapeSchema)
ARBOOK_MODULE_CODEC(TrailModule, TrailSchema)
ARBOOK_MODULE_CODEC(NoiseModule, NoiseSchema)
ARBOOK_MODULE_CODEC(CollisionModule, CollisionSchema)
#undef ARBOOK_MODULE_CODEC

void RegisterParticleTypes(Registry& registry) {
    InstallParticleDrawSource();
    // The numbers repeat the enumerator values in particle_modules.h, here and in the next call;
    // change both places together.
    registry.Enum<ParticleShapeType>({{"Sphere", 0}, {"Cone", 1}});
    registry.Enum<ParticleSystemStopBehavior>({{"StopEmittingAndClear", 0}, {"StopEmitting", 1}});
    // Play, Pause, Stop and Clear are overloaded, so the casts pick the forms without arguments,
    // which include child systems; Stop in that form lets live particles finish. Emit has one form
    // and needs no cast.
    registry.Class<ParticleSystem, Behaviour>("ParticleSystem")
        .Field("main", &ParticleSystem::main)
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Field("trails", &ParticleSystem::trails)
        .Field("noise", &ParticleSystem::noise)
        .Field("collision", &ParticleSystem::collision)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play))
        .Method("Pause", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Pause))
        .Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop))
        .Method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear))
        .Method("Emit", &ParticleSystem::Emit)
        .State([](const ParticleSystem& ps) {
            // Playing and paused are both false for a stopped system. Playing can be true with
            // emitting false, as when a system that does not loop has passed its duration but
            // still has particles alive.
            return nlohmann::json{{"playing", ps.isPlaying()},
                                  {"paused", ps.isPaused()},
                                  {"emitting", ps.isEmitting()},
                                  {"particles", ps.particleCount()}};
        });
    Engine::Get().AddService(&ParticleService::Get(), ServiceOrder::kParticles);
}

// Empties the service's list of systems only; the registered types and the service's place in the
// engine remain.
void ResetParticleStatics() { ParticleService::Get().Reset(); }

}  // namespace arbook
