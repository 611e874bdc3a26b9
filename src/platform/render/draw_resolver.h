#pragma once
// The engine's side of the draw contract: a camera's draw items (renderers with their materials, particles,
// UI elements, the camera image) resolved once per item into the plain packets a backend draws
// (draw_packet.h). Materials become a built-in shader, a render state, uniforms by slot and texture
// bindings; textures become ids with their kind and the pixels to upload. Effects fill their shaders' own
// uniforms through ShaderPrograms::SetFiller. A material's resolved values are kept with it until it changes
// (Material::version, or another shader), so fillers read the material only.
#include "platform/render/draw_packet.h"
#include "platform/render/render_backend.h"

namespace arbook {

class DrawResolver {
public:
    // `draw` as packets. `out`'s storage is reused (every field written anew), so a frame resolves without
    // taking memory once the lists are as long as they need to be. Views in `out` point into `draw` and the
    // engine objects it holds: use it while `draw` lives.
    static void Resolve(const CameraDraw& draw, CameraPackets& out);
    // A texture as a draw binds it (none, or one that died: a binding of kind None).
    static TextureBinding Bind(Texture* texture);
    // A material as a draw of `kind` (Mesh or Particles) uses it; null: particles without a material.
    static void ResolveMaterial(const Material* material, DrawKind kind, MaterialPacket& out);
};

}  // namespace arbook
