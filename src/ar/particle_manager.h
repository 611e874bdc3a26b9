#pragma once
// Holds the current page's particle effects and plays the portal effect that leads into a VR scene.
#include <functional>

#include "platform/core/component.h"

namespace arbook {

class ParticleSystem;
class Transform;

class ParticleManager : public Behaviour {
public:
    static inline Ref<ParticleManager> Instance;

    Ref<ParticleSystem> teleport;
    Ref<ParticleSystem> transition;

    void ConnectToExperience(const Ref<Transform>& target);
    void DisconnectFromExperience();
    // The portal: the transition effect grows to 0.2 in 1.4 s, then to 20 in 3 s, then the screen fades out;
    // onComplete runs after the fade (4.4 s plus the fade time).
    void TransitionEffect(std::function<void()> onComplete);

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics() { Instance.Reset(); }
};

}  // namespace arbook
