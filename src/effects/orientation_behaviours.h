#pragma once
// Per-frame orientation behaviours for models and labels: constant spins, a scrolling texture, facing the
// camera, and following another object along chosen axes.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/routines/routine.h"

namespace arbook {

class Material;

class SimpleRotate : public Behaviour {
public:
    Vec3 rotateValue{0, 0, 0};  // degrees per second per axis
    Space space = Space::Self;
    void Update() override;
};

// Rewrites the world Euler angles every frame from `angle`, turning Y at 100 degrees per second.
class Rotate : public Behaviour {
public:
    Vec3 angle{0, 0, 0};
    void Start() override;
    void Update() override;
};

class Rotation : public Behaviour {
public:
    float speed = 2;
    Vec3 direction{0, 1, 0};
    void Update() override;
};

// A planet's slow spin about its own down axis.
class ObjectRotation : public Behaviour {
public:
    float planetSpeedRotation = 1;  // degrees per second
    void LateUpdate() override;
};

// Scrolls the main texture of the object's own material; the offset is never wrapped.
class ScrollUV : public Behaviour {
public:
    Vec2 direction{1, 0};
    float speed = 1;
    void Update() override;

private:
    Ref<Material> material_;
};

class LookAtCamera : public Behaviour {
public:
    Ref<Transform> cam;  // the main camera, taken one frame after creation
    void Awake() override;
    void LateUpdate() override;

private:
    Routine FindCamera();
};

class BillboardToCamera : public Behaviour {
public:
    enum class AxisRotatoin { X = 0, Y = 1, Z = 2 };
    AxisRotatoin axisRotation = AxisRotatoin::Y;
    bool trackCompletely = false;
    Ref<Transform> cameraTransform;
    void LateUpdate() override;
};

class billboardBase : public Behaviour {
public:
    Ref<Transform> target;  // the main camera's parent
    void Start() override;
    void Update() override;
};

class AlignObject : public Behaviour {
public:
    enum class Axis { X = 0, Y = 1, Z = 2, XZ = 3, XY = 4, YZ = 5, XYZ = 6 };
    Axis axis = Axis::XYZ;
    bool move = false;
    Ref<Transform> target;

    void Start() override;
    void FixedUpdate() override;
    // Copies the named position components of `target` once.
    void AlignAxis(Axis which);
    // Scene data calls it with the axis number.
    void AlignAxisByNumber(int which) { AlignAxis(static_cast<Axis>(which)); }

private:
    Routine LogThenAlign();
};

// A marker type that scene data places on outlined models; it does nothing.
class ResizeOutline : public Behaviour {};

}  // namespace arbook
