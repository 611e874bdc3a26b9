/*
 * Animates the scale, position or rotation of the object each behaviour sits on. Most calls hand a
 * target to the tween library and return at once, while the stretch runs as a routine and the
 * pulse steps itself every frame. Growing in collapses the object first and then heads for a size
 * recorded earlier, so that recording has to happen while the object still has its full size.
 */
#include "effects/scale_behaviours.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/particles/particle_system.h"
#include "platform/routines/routine.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/tweens/tween.h"

namespace arbook {

// ---- ScaleModel1D ----

void ScaleModel1D::Awake() { scale = transform()->localScale(); }

void ScaleModel1D::ZeroOutModel() {
    // Starts from the current scale, so the two other axes stay as they are here; the tween in
    // ScaleIn then takes all three to the recorded size.
    Vec3 s = transform()->localScale();
    s[static_cast<int>(axis)] = 0;
    transform()->SetLocalScale(s);
}

void ScaleModel1D::ScaleIn() {
    if (scaleTween != 0 && Tween::IsTweening(scaleTween)) Tween::Cancel(scaleTween);
    ZeroOutModel();
    // Activated only after the axis is flattened, so a hidden model does not appear at full size
    // before it grows.
    gameObject()->SetActive(true);
    scaleTween = Tween::Scale(gameObject(), scale, tweenDuration).SetEase(tweenType).id;
}

// ---- ScaleModel2D ----

bool ScaleModel2D::Names(Axis axes, int i) {
    switch (axes) {
        case Axis::X: return i == 0;
        case Axis::Y: return i == 1;
        case Axis::Z: return i == 2;
        case Axis::XZ: return i != 1;
        case Axis::XY: return i != 2;
        case Axis::YZ: return i != 0;
        case Axis::XYZ: return true;
    }
    // Reached only by a value outside the enumerators, such as a bad integer cast; it names no
    // component, so nothing is zeroed or scaled.
    return false;
}

void ScaleModel2D::Awake() { scale = transform()->localScale(); }

void ScaleModel2D::ZeroOutModel() {
    Tween::Cancel(gameObject());
    // Built from the recorded size, not the current one, so the axes not chosen return to full
    // size. With XZ and a recorded (2, 3, 4) the result is (0, 3, 0).
    Vec3 s = scale;
    for (int i = 0; i < 3; ++i)
        if (Names(axis, i)) s[i] = 0;
    transform()->SetLocalScale(s);
}

void ScaleModel2D::Scale(Axis axes, Vec3 target, Ease type, bool zeroOut) {
    if (Tween::IsTweening(gameObject())) Tween::Cancel(gameObject());
    if (zeroOut) ZeroOutModel();
    gameObject()->SetActive(true);
    // Read after the optional zeroing, because the axes not chosen are pinned to these values.
    // ScaleInIdentity with axis Y and a recorded (2, 3, 4) starts at (2, 0, 4) and tweens to (2,
    // 1, 4).
    const Vec3 now = transform()->localScale();
    for (int i = 0; i < 3; ++i)
        if (!Names(axes, i)) target[i] = now[i];
    Tween::Scale(gameObject(), target, tweenDuration).SetEase(type);
}

void ScaleModel2D::ScaleIn() { Scale(axis, scale, tweenType, true); }
void ScaleModel2D::ScaleInIdentity() { Scale(axis, Vec3(1, 1, 1), tweenType, true); }
void ScaleModel2D::ScaleOut() { Scale(axis, Vec3(0, 0, 0), Ease::InBack, false); }

// ---- StretchIn ----

void StretchIn::Start() {
    Transform* t = transform();
    Vec3 s = t->localScale();
    // The height must be taken before the next line flattens it. Until this has run scalingFactor
    // is 0, and a ScaleIn would add nothing.
    scalingFactor = s.y;
    t->SetLocalScale({s.x, 0, s.z});
    Vec3 p = t->localPosition();
    t->SetLocalPosition({p.x, p.y - scalingFactor / 2, p.z});
}

namespace {

// Grows the height and lifts the object by the same share each frame; the last step is not clamped.
Routine Stretch(Ref<StretchIn> self) {
    float counter = 0;
    // The reference is tested again on each frame because the object can be destroyed while the
    // routine waits.
    while (self && counter < self->timeToScaleIn) {
        const float dt = Time::deltaTime;
        counter += dt;
        Transform* t = self->transform();
        // This frame's share of the full height: height 2 over 1 second with a 0.02 second frame
        // adds 0.04.
        const float grow = self->scalingFactor * dt / self->timeToScaleIn;
        Vec3 s = t->localScale();
        t->SetLocalScale({s.x, s.y + grow, s.z});
        Vec3 p = t->localPosition();
        t->SetLocalPosition({p.x, p.y + grow, p.z});
        co_await NextFrame{};
    }
}

}  // namespace

void StretchIn::ScaleIn() {
    if (timeToScaleIn <= 0) return;  // nothing to spread the growth over
    RoutineScheduler::Run(Stretch(Ref<StretchIn>(this)), gameObject());
}

// ---- SpinInTimeline ----

void SpinInTimeline::Spin(float time) {
    static const Vec3 kAxes[] = {math::Right(), math::Up(), math::Forward()};
    const Vec3 worldAxis = kAxes[static_cast<int>(axis)];
    const float degrees = rotations * 360.0f;
    if (time <= 0) {
        transform()->Rotate(worldAxis, degrees, Space::World);
        return;
    }
    Tween::RotateAround(gameObject(), worldAxis, degrees, time, Space::World).SetEase(tweenType);
}

// ---- Scales ----

void Scales::Start() {
    prevScale = transform()->localScale();
    MaxScaleX = prevScale.x + scaleMax_;
}

void Scales::Update() {
    Transform* t = transform();
    const Vec3 s = t->localScale();
    // Every component gains the same amount, so an uneven scale keeps its differences, not its
    // proportions. Only X is compared, and it may pass the limit by up to one step. Starting at 1
    // with speed 2 and scaleMax_ 3, the limit 4 is reached after about 1.5 seconds.
    if (s.x < MaxScaleX) t->SetLocalScale(s + Vec3(speed_ * Time::deltaTime));
    else t->SetLocalScale(prevScale);
}

// ---- TimelineEventHelper ----

ParticleSystem* TimelineEventHelper::Particles() {
    if (!particles) particles = GetComponent<ParticleSystem>();
    return particles.get();
}

void TimelineEventHelper::StartParticleSystem() {
    if (auto* p = Particles()) p->Play(true);
}

void TimelineEventHelper::StopParticleSystem() {
    if (auto* p = Particles()) p->Stop(true, ParticleSystemStopBehavior::StopEmitting);
}

void TimelineEventHelper::ResetAndPlayParticleSystem() {
    if (auto* p = Particles()) {
        p->Simulate(0, true, true);
        p->Play(true);
    }
}

void TimelineEventHelper::ScaleObjectIn(float time) {
    // Recorded once only, since a later call may find the object at zero or halfway through a
    // tween.
    if (!initialized) {
        initialScale = transform()->localScale();
        initialized = true;
    }
    transform()->SetLocalScale(Vec3(0));
    Tween::Scale(gameObject(), initialScale, time).SetEase(Ease::OutBack);
}

void TimelineEventHelper::ScaleObjectOut(float time) {
    Tween::Scale(gameObject(), Vec3(0), time).SetEase(Ease::InBack);
}

}  // namespace arbook
