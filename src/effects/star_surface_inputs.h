#pragma once
// The star surface shader's own inputs ("Star/Surface": a second colour, and rim, flow speed, spots and
// single colour as its four numbers), read from the star's material for every draw of it.
namespace arbook {

class Material;
struct DrawUniforms;

// The uniforms of one draw of a "Star/Surface" material (what the filler hands the renderer).
void FillStarSurfaceInputs(const Material& material, DrawUniforms& uniforms);
// Makes the renderer use FillStarSurfaceInputs for the shader (type registration does it).
void RegisterStarSurfaceInputs();

}  // namespace arbook
