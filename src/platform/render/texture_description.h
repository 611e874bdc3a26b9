#pragma once
// What a texture or a material shows, for reports (`arbook play --dump`), by the kind of texture:
//   {"asset": "images/page1", "size": [w, h]}                   a picture of the content folder
//   {"renderTexture": "rendertextures/ARStereo", "size": [w, h]} what a camera draws into (its path, else its name)
//   {"camera": "Back Camera", "size": [w, h]}                   a camera's live picture
//   {"external": "CameraBackground", "size": [w, h]}            pictures handed in from outside (video, camera image)
//   {"madeAtRunTime": "name", "size": [w, h]}                   a picture the app made (a capture, a photo)
#include <nlohmann/json.hpp>

#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace arbook {

// Null for no texture.
nlohmann::json DescribeTexture(const Texture* texture);
// {"material": its path (else its name), "textures": {property: DescribeTexture}}; null for no material.
nlohmann::json DescribeMaterial(const Material* material);

}  // namespace arbook
