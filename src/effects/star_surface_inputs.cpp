/*
 * Supplies the "Star/Surface" shader's inputs: the registered filler copies a material's second
 * colour and four floats into two uniform slots.
 */
#include "effects/star_surface_inputs.h"

#include "platform/render/material.h"
#include "platform/render/shader_programs.h"

namespace arbook {

void FillStarSurfaceInputs(const Material& m, DrawUniforms& u) {
    const Color c2 = m.GetColor("_Color2");
    u[UniformSlot::Color2] = {c2.r, c2.g, c2.b, c2.a};
    // The order matters, since the slot carries no names: rim, flow speed, spots, single colour.
    u[UniformSlot::Params] = {m.GetFloat("_Rim"), m.GetFloat("_FlowSpeed"), m.GetFloat("_Spots"),
                              m.GetFloat("_SingleColor")};
}

void RegisterStarSurfaceInputs() { ShaderPrograms::SetFiller("Star/Surface", &FillStarSurfaceInputs); }

}  // namespace arbook
