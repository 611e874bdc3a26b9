#pragma once
// 3D models from glTF 2.0 files (.gltf with its buffers and images, or .glb), read through tinygltf.
// A Model asset holds the file's meshes (one per primitive), materials ("Standard": base colour as
// "_Color", base-colour texture as "_MainTex", blended ones with "_Mode" 3) and node tree. A ModelInstance
// component shows a model as child objects of its own object, one per node, with the node's name and
// placement, a MeshFilter and MeshRenderer where the node has a mesh (a further child per extra primitive).
// glTF is right-handed: positions and rotations are mirrored in Z into the engine's left-handed space, and
// texture rows flipped so (0, 0) is the bottom-left as everywhere else.
//
// Scene data: {"type": "ModelInstance", "fields": {"model": {"asset": "models/Rocket"}}} reads
// content/models/Rocket.gltf (or .glb). A missing or broken file is refused with the file and the reason.
//
// The file's animations (translation, rotation and scale channels; step, linear or cubic-spline samplers)
// become animation clips named {"asset": "models/Rocket/NAME"} (NAME the glTF animation's name, or
// "Animation N" without one). An Animation on the ModelInstance's object plays them: each channel moves
// the object its node became, by path from the model's root node ("Rocket/Fins/Fin 1"). A clip loops
// unless the animation's extras say {"loop": false}; its length is its last key time. Channels the engine
// cannot play (morph weights, signed integer data) are left out with a warning.
#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace arbook {

class Model : public Asset {
public:
    struct Part {
        Ref<Mesh> mesh;
        Ref<Material> material;
    };
    struct Node {
        std::string name;
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
        std::vector<Part> parts;
        std::vector<int> children;  // indices into nodes
    };
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<Ref<Texture2D>> textures;
    std::vector<std::shared_ptr<AnimationClip>> animations;

    // One of its animations by name; null when it has none of that name.
    std::shared_ptr<AnimationClip> FindAnimation(const std::string& name) const;

    // Read a .gltf or .glb file; null with "file: reason" on failure.
    static std::shared_ptr<Model> LoadFile(const std::string& file, std::string& error);
    // The same from bytes (the file name only names it in errors and finds a .gltf's neighbours).
    static std::shared_ptr<Model> LoadBytes(const std::vector<unsigned char>& bytes, const std::string& file,
                                            std::string& error);
};

class ModelInstance : public Behaviour {
public:
    Ref<Model> model;
    // Build the children (once; Awake does it when a model is set).
    void Build();
    void Awake() override;

private:
    bool built_ = false;
};

// The Model asset loader and the ModelInstance class (RegisterRenderTypes calls it).
void RegisterModelTypes(class Registry& registry);

}  // namespace arbook
