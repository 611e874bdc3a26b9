#pragma once
// Helpers the star and its disk share for their generated child objects.
#include <string>

#include "platform/core/game_object.h"

namespace arbook {
class Material;
}

namespace arbook::star_parts {

// The live direct child with this name, or null.
Transform* Child(const Transform& parent, const std::string& name);
void DestroyChild(const Transform& parent, const std::string& name);
void DestroyChildren(const Transform& parent);
// A new empty child at local position 0 (scale 1).
Transform* NewChild(Transform& parent, const std::string& name);
// A quad where new objects start (world origin, no rotation), without a collider.
Ref<GameObject> NewQuad(const std::string& name);
// The quad's renderer draws `material`, casts no shadows, and receives them only when asked.
void ShareMaterial(GameObject& quad, const Ref<Material>& material, bool receiveShadows);
Color Scaled(Color c, float f);
// Destroys the material if there is one and empties the reference.
void DestroyMaterial(Ref<Material>& material);
// Removes the named child part and the material made for it.
void RemovePart(const Transform& parent, const std::string& name, Ref<Material>& material);

}  // namespace arbook::star_parts
