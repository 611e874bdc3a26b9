/*
 * Binds the rendering components and their enums to the registry under string names, so fields can
 * be reached by name and not through the C++ members. Registration then goes on to the asset
 * loaders and model types, and puts the render step and screenshots in place. ResetRenderStatics
 * takes the running state back to its start without touching what was registered.
 */
#include "platform/render/register_types.h"

#include "platform/core/registry.h"
#include "platform/render/asset_loaders.h"
#include "platform/render/camera.h"
#include "platform/render/rect_codec.h"
#include "platform/render/model.h"
#include "platform/render/renderer.h"
#include "platform/render/rendering.h"
#include "platform/render/screenshots.h"
#include "platform/render/texture_description.h"

namespace arbook {

void RegisterRenderTypes(Registry& registry) {
    registry.Enum<CameraClearFlags>({{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});
    registry.Enum<ShadowCastingMode>({{"Off", 0}, {"On", 1}, {"TwoSided", 2}, {"ShadowsOnly", 3}});
    registry.Class<Camera, Behaviour>("Camera")
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("rect", &Camera::rect)
        .Field("targetTexture", &Camera::targetTexture)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth)
        .Method("Render", &Camera::Render);
    registry.Class<Renderer, Behaviour>("Renderer")
        .Field("materials", &Renderer::sharedMaterials)
        .Field("shadowCastingMode", &Renderer::shadowCastingMode)
        .Field("receiveShadows", &Renderer::receiveShadows)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .State([](const Renderer& r) {
            // What each slot draws: the renderer's own copy where it made one, else the shared material.
            nlohmann::json materials = nlohmann::json::array();
            // Renderer::material() and materials() write their copies back into sharedMaterials,
            // so this one list covers both cases. An empty slot is passed as null and not skipped,
            // which keeps index i of the array equal to slot i.
            for (const auto& m : r.sharedMaterials) materials.push_back(DescribeMaterial(m.get()));
            return nlohmann::json{{"materials", std::move(materials)}};
        });
    registry.Class<MeshRenderer, Renderer>("MeshRenderer");
    registry.Class<MeshFilter, Component>("MeshFilter").Field("mesh", &MeshFilter::sharedMesh);
    RegisterRenderAssetLoaders();
    RegisterModelTypes(registry);
    Rendering::InstallRenderStep();
    Screenshots::Install();
}

void ResetRenderStatics() {
    Camera::ResetStatics();
    Renderer::ResetStatics();
    // Dropping the last reference runs the texture's destructor, which reports to the current
    // backend. It therefore comes before SetBackend, while the backend that was told of the
    // texture is still set.
    RenderTexture::active.Reset();
    Shader::ResetRegistry();
    Rendering::SetBackend(nullptr);
    Screenshots::Stop();
}

}  // namespace arbook
