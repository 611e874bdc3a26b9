#pragma once
// Content paths of rendering assets (scene data: {"asset": "..."}):
//   Texture2D      "images/x"          content/images/x.png (a path ending in ".png" is taken as it is)
//   Sprite         "images/x"          the whole of that texture
//   Texture        "images/x" as a 2D texture, "rendertextures/x" as a render texture
//   RenderTexture  "rendertextures/x"  content/rendertextures/x.json {"width", "height", "depth"}
//   Material       "materials/x"       content/materials/x.json (format in docs/render_ui_device.md);
//                  "builtin/Default-Material" is the default material
//   Mesh           "primitives/Quad" (Plane, Cube, Sphere) built in, else content/<path>.json
//                  {"vertices": [[x, y, z], ...], "triangles": [...], "uv": [[u, v], ...], "normals": [...]}
//   Shader         "shaders/NAME" or "NAME": Shader::Find(NAME)
namespace arbook {
void RegisterRenderAssetLoaders();
}
