#pragma once
// Registration of the rendering classes: Camera, Renderer, MeshRenderer, MeshFilter, their enums,
// the asset loaders of materials, textures, sprites, render textures, meshes and shaders, and the
// frame's render step.
namespace arbook {

class Registry;

void RegisterRenderTypes(Registry& registry);
// Rendering statics back to their start: camera and renderer lists, render events, the active render
// texture, the shader registry (built-in shaders only) and a fresh recording backend.
void ResetRenderStatics();

}  // namespace arbook
