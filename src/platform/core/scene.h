#pragma once
// A loaded scene: a name and its root objects, in order.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"

namespace arbook {

class Scene {
public:
    explicit Scene(std::string sceneName) : name(std::move(sceneName)) {}
    std::string name;
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }

    // Live roots.
    std::vector<Ref<GameObject>> GetRootGameObjects() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

// Progress of a background scene load. The scene is read at once; progress stays at 0.9 while
// activation is held back, and the switch happens at the end of the first frame that allows it.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;
};

}  // namespace arbook
