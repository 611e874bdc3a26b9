#pragma once
// Scene data of a solar system's planet entries: {"planetHolder": {"ref": ...}, "planet": {"ref": ...},
// "secondaryPlanet": {"ref": ...}, "showSecondaryObject": 1, "tweenDuration": 0.5, "daysPerOrbit": 10,
// "dayLength": 2, "axisTilt": 23}; every key is optional, a misspelt one is an error. Included only by
// registration code (it brings in the JSON library).
#include "ar/planet_experience.h"
#include "platform/audio/media_description.h"
#include "platform/core/registry.h"

namespace arbook {

template <>
struct FieldCodec<SolarSystemExperience::PlanetData> {
    using PlanetData = SolarSystemExperience::PlanetData;
    static std::string TypeName() { return "planet entry {\"planetHolder\", \"planet\", \"secondaryPlanet\", ...}"; }
    static void Read(PlanetData& m, const nlohmann::json& v, const ReadContext& ctx) {
        if (!v.is_object()) ctx.Fail(TypeName(), v);
        media::OnlyKeys(v, ctx,
                        {"planetHolder", "planet", "secondaryPlanet", "showSecondaryObject", "tweenDuration",
                         "daysPerOrbit", "dayLength", "axisTilt"});
        m = PlanetData{};
        media::ReadKey(v, ctx, "planetHolder", m.planetHolder);
        media::ReadKey(v, ctx, "planet", m.planet);
        media::ReadKey(v, ctx, "secondaryPlanet", m.secondaryPlanet);
        media::ReadKey(v, ctx, "showSecondaryObject", m.showSecondaryObject);
        media::ReadKey(v, ctx, "tweenDuration", m.tweenDuration);
        media::ReadKey(v, ctx, "daysPerOrbit", m.daysPerOrbit);
        media::ReadKey(v, ctx, "dayLength", m.dayLength);
        media::ReadKey(v, ctx, "axisTilt", m.axisTilt);
    }
    static nlohmann::json Write(const PlanetData& m, WriteContext& ctx) {
        return {{"planetHolder", FieldCodec<Ref<Transform>>::Write(m.planetHolder, ctx)},
                {"planet", FieldCodec<Ref<GameObject>>::Write(m.planet, ctx)},
                {"secondaryPlanet", FieldCodec<Ref<GameObject>>::Write(m.secondaryPlanet, ctx)},
                {"showSecondaryObject", m.showSecondaryObject},
                {"tweenDuration", m.tweenDuration},
                {"daysPerOrbit", m.daysPerOrbit},
                {"dayLength", m.dayLength},
                {"axisTilt", m.axisTilt}};
    }
};

// The entries hold references: the scene clears them when it frees its objects.
template <>
struct HoldsRefs<SolarSystemExperience::PlanetData> : std::true_type {};

}  // namespace arbook
