/*
 * Builds small JSON objects that say what a texture or a material shows. A material's object holds
 * one texture object for each property that has a texture, made by the same function that
 * describes a single texture.
 */
#include "platform/render/texture_description.h"

#include "platform/render/external_texture.h"
#include "platform/render/render_texture.h"
#include "platform/render/webcam_texture.h"

namespace arbook {

nlohmann::json DescribeTexture(const Texture* texture) {
    if (!texture) return nullptr;
    const std::string& named = texture->path.empty() ? texture->name : texture->path;
    nlohmann::json j;
    // The type is tested before the path, so a render texture that has a path is not reported as
    // an asset.
    if (dynamic_cast<const RenderTexture*>(texture)) j["renderTexture"] = named;
    else if (auto* camera = dynamic_cast<const WebCamTexture*>(texture)) j["camera"] = camera->deviceName;
    else if (dynamic_cast<const ExternalTexture*>(texture)) j["external"] = named;
    else if (!texture->path.empty()) j["asset"] = texture->path;
    else j["madeAtRunTime"] = texture->name;
    j["size"] = {texture->width(), texture->height()};
    return j;
}

nlohmann::json DescribeMaterial(const Material* material) {
    if (!material) return nullptr;
    // Starts as an object so that a material without textures gives {} and not null.
    nlohmann::json textures = nlohmann::json::object();
    for (const std::string& property : material->GetTexturePropertyNames())
        if (Ref<Texture> t = material->GetTexture(property)) textures[property] = DescribeTexture(t.get());
    return {{"material", material->path.empty() ? material->name : material->path}, {"textures", std::move(textures)}};
}

}  // namespace arbook
