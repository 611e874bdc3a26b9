#pragma once
// Scene data of a rover wheel: {"wheelPivot": {"ref": ...}, "wheelMesh": {"ref": ...}}. Included only by
// registration code (it brings in the JSON library).
#include "platform/core/field_codec.h"
#include "platform/core/transform.h"
#include "worlds/mars_rover_vehicle.h"

#include "platform/core/registry.h"

namespace arbook {

// Cleared with the rover when the scene drops it, like any reference field.
template <>
struct HoldsRefs<Wheels> : std::true_type {};

template <>
struct FieldCodec<Wheels> {
    static std::string TypeName() { return "wheel {\"wheelPivot\": reference, \"wheelMesh\": reference}"; }
    static void Read(Wheels& m, const nlohmann::json& v, const ReadContext& ctx) {
        if (!v.is_object()) ctx.Fail(TypeName(), v);
        for (auto& [key, _] : v.items())
            if (key != "wheelPivot" && key != "wheelMesh") ctx.At(key).FailText("unknown key \"" + key + "\" in a wheel");
        m = {};
        if (v.contains("wheelPivot")) FieldCodec<Ref<Transform>>::Read(m.wheelPivot, v["wheelPivot"], ctx.At("wheelPivot"));
        if (v.contains("wheelMesh")) FieldCodec<Ref<Transform>>::Read(m.wheelMesh, v["wheelMesh"], ctx.At("wheelMesh"));
    }
    static nlohmann::json Write(const Wheels& m, WriteContext& ctx) {
        return {{"wheelPivot", FieldCodec<Ref<Transform>>::Write(m.wheelPivot, ctx)},
                {"wheelMesh", FieldCodec<Ref<Transform>>::Write(m.wheelMesh, ctx)}};
    }
};

}  // namespace arbook
