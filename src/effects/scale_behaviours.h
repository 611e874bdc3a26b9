#pragma once
// Small scale and spin behaviours that timeline events, animation events and controls call on models:
// grow in along chosen axes, shrink away, stretch up from the ground, spin in, pulse, and particle switches.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/tweens/ease.h"

namespace arbook {

class ParticleSystem;

class ScaleModel1D : public Behaviour {
public:
    enum class Axis { x = 0, y = 1, z = 2 };

    // ---- designer-set ----
    float tweenDuration = 0.5f;
    Axis axis = Axis::y;
    Ease tweenType = Ease::OutBack;

    Vec3 scale{1, 1, 1};  // the full size, recorded on creation
    int scaleTween = 0;   // id of the running scale-in

    void Awake() override;
    // Grows the chosen axis from zero; a scale-in still running is cancelled (other tweens are left alone).
    void ScaleIn();
    void ZeroOutModel();
};

class ScaleModel2D : public Behaviour {
public:
    enum class Axis { X = 0, Y = 1, Z = 2, XZ = 3, XY = 4, YZ = 5, XYZ = 6 };

    // ---- designer-set ----
    Axis axis = Axis::XYZ;
    float tweenDuration = 0.5f;
    Ease tweenType = Ease::OutBack;

    Vec3 scale{1, 1, 1};  // recorded on creation

    void Awake() override;
    void ScaleIn();
    void ScaleInIdentity();
    // Shrinks only the chosen axes, from where they are now.
    void ScaleOut();
    // Cancels the object's tweens, optionally zeroes the chosen axes, then tweens them to `target`
    // (the axes not chosen keep their current values).
    void Scale(Axis axes, Vec3 target, Ease type, bool zeroOut);
    void ZeroOutModel();

    // Whether `axes` names component i (0 x, 1 y, 2 z).
    static bool Names(Axis axes, int i);
};

class StretchIn : public Behaviour {
public:
    float timeToScaleIn = 1;  // designer-set
    float scalingFactor = 0;  // the full height, recorded before the first frame

    void Start() override;
    void ScaleIn();
};

class SpinInTimeline : public Behaviour {
public:
    enum class Axis { x = 0, y = 1, z = 2 };

    // ---- designer-set ----
    float rotations = 1;
    Axis axis = Axis::y;
    Ease tweenType = Ease::OutQuad;

    // `rotations` full turns about the world axis in `time` seconds; 0 or less turns at once.
    void Spin(float time);
};

// A pulsing size: grows every component until X has grown by scaleMax_, then snaps back.
class Scales : public Behaviour {
public:
    float speed_ = 2;
    float scaleMax_ = 3;
    Vec3 prevScale{1, 1, 1};
    float MaxScaleX = 0;

    void Start() override;
    void Update() override;
};

class TimelineEventHelper : public Behaviour {
public:
    Vec3 initialScale{1, 1, 1};
    bool initialized = false;
    Ref<ParticleSystem> particles;  // of the same object, looked up at first use and kept

    void StartParticleSystem();
    void StopParticleSystem();
    void ResetAndPlayParticleSystem();
    void ScaleObjectIn(float time);
    void ScaleObjectOut(float time);
    void FadeOut() {}

private:
    ParticleSystem* Particles();
};

}  // namespace arbook
