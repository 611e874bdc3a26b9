#pragma once
// Scene data of rectangles: [x, y, width, height]. Included only by registration code
// (it brings in the JSON library).
#include "platform/core/field_codec.h"
#include "platform/render/rect.h"

namespace arbook {

template <>
struct FieldCodec<Rect> {
    static std::string TypeName() { return "rectangle [x, y, width, height]"; }
    static void Read(Rect& m, const nlohmann::json& v, const ReadContext& ctx) {
        Vec4 r;
        ReadFloats<4>(r, v, ctx, TypeName());
        m = {r.x, r.y, r.z, r.w};
    }
    static nlohmann::json Write(const Rect& m, WriteContext&) { return {m.x, m.y, m.width, m.height}; }
};

}  // namespace arbook
