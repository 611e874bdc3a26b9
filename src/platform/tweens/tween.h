#pragma once
// Tweens: a property eased from a start value to an end value over a time, advanced once per frame in
// frame step 5, after the scheduler's routines.
//
//   Tween::Scale(model, scale, 0.5f).SetEase(Ease::OutBack).SetOnComplete([this] { Narrate(); });
//   fillTween = Tween::Value(gameObject(), 0.f, 1.f, fillTime, [this](float v) { fill = v; }).id;
//   Tween::Cancel(gameObject());   // every tween of the object, completions not run
//   Tween::Cancel(fillTween, true);  // one tween, its completion run now
//
// Timing (docs/routines_and_tweens.md):
//  - A tween made during a frame (or between frames) first advances in the next frame's tween update, so the
//    setters called right after making it all apply before anything moves.
//  - Its delay counts game time from that update on. In the update at which the delay has passed the tween
//    starts: it reads its start value from the target (unless SetFrom gave one), runs OnStart, then
//    advances by the part of that frame's time beyond the delay. Without a delay that is the whole frame.
//  - It completes in the update of the frame at which delay + duration have passed (game time since it was
//    made): the end value is written, OnUpdate runs, then OnComplete, all inside the tween update.
//  - A duration of 0 or less jumps to the end value and completes at the start; loops are then ignored.
//  - A tween whose target (or owner) object has died is dropped at its next update, without its completion.
//  - Tweens run on inactive objects too; only death, Cancel and Pause stop them.
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/tweens/ease.h"

namespace arbook {

class Component;
class GameObject;
class IColorTarget;

// The scene object a tween moves or belongs to, given as the object itself, its transform, any of its
// components, or a Ref to one of those. A component that implements IColorTarget is itself the target of
// an alpha or colour tween.
class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(std::nullptr_t) {}
    TweenTarget(Object* object);
    TweenTarget(Object& object) : TweenTarget(&object) {}
    template <class T>
    TweenTarget(const Ref<T>& ref) : TweenTarget(ref.Owner().get()) {}

    Object* object() const { return object_; }
    GameObject* gameObject() const { return gameObject_; }
    Component* component() const { return component_; }

private:
    Object* object_ = nullptr;
    GameObject* gameObject_ = nullptr;
    Component* component_ = nullptr;
};

// A made tween, by id. The setters are meant for the frame in which the tween is made (see Timing);
// on a finished or cancelled tween they do nothing.
class TweenHandle {
public:
    int id = 0;  // 0: no tween was made

    TweenHandle() = default;
    explicit TweenHandle(int tweenId) : id(tweenId) {}
    explicit operator bool() const { return id != 0; }

    TweenHandle& SetEase(Ease ease);
    // Seconds of game time before the tween starts.
    TweenHandle& SetDelay(float seconds);
    // Start from this value instead of the target's value at the start.
    TweenHandle& SetFrom(float value);
    TweenHandle& SetFrom(const Vec3& value);  // Euler angles for rotation tweens
    TweenHandle& SetFrom(const Color& value);
    // Runs once, when the delay has passed and the start value has been read.
    TweenHandle& SetOnStart(std::function<void()> fn);
    // Runs after every update that wrote a value. Float tweens (values, alpha, one-axis scale or move)
    // pass the value written; every other tween passes its eased fraction (0 to 1, beyond with overshoot).
    TweenHandle& SetOnUpdate(std::function<void(float)> fn);
    // The vector written by a scale, move, spline or Vec3 value tween (the Euler angles of a rotation).
    TweenHandle& SetOnUpdateVec3(std::function<void(const Vec3&)> fn);
    // The colour written by an alpha, colour or colour value tween.
    TweenHandle& SetOnUpdateColor(std::function<void(const Color&)> fn);
    // Runs once when the tween reaches its end, inside the tween update (never for an endless loop).
    TweenHandle& SetOnComplete(std::function<void()> fn);
    // Back and forth: `roundTrips` times there and back (0 or less: without end), ending at the start value.
    TweenHandle& SetLoopPingPong(int roundTrips = -1);
    // From the start to the end again and again: `times` times in all (0 or less: without end).
    TweenHandle& SetLoopClamp(int times = -1);
    // Count unscaled time (Time::unscaledDeltaTime) instead of game time.
    TweenHandle& SetUseUnscaledTime(bool unscaled = true);

    bool IsTweening() const;
    void Cancel(bool callComplete = false) const;
    void Pause() const;
    void Resume() const;
};

class Tween {
public:
    // ---- transforms (the target's Transform) ----
    static TweenHandle Scale(TweenTarget target, const Vec3& to, float time);
    static TweenHandle ScaleX(TweenTarget target, float to, float time);
    static TweenHandle ScaleY(TweenTarget target, float to, float time);
    static TweenHandle ScaleZ(TweenTarget target, float to, float time);
    // World position.
    static TweenHandle Move(TweenTarget target, const Vec3& to, float time);
    static TweenHandle MoveX(TweenTarget target, float to, float time);
    static TweenHandle MoveY(TweenTarget target, float to, float time);
    static TweenHandle MoveZ(TweenTarget target, float to, float time);
    static TweenHandle MoveLocal(TweenTarget target, const Vec3& to, float time);
    static TweenHandle MoveLocalX(TweenTarget target, float to, float time);
    static TweenHandle MoveLocalY(TweenTarget target, float to, float time);
    static TweenHandle MoveLocalZ(TweenTarget target, float to, float time);
    // Along a Catmull-Rom spline through the points (at least two), from the first to the last, at an even
    // speed; world or local positions. The eased fraction is clamped to the path's ends.
    static TweenHandle MoveSpline(TweenTarget target, std::vector<Vec3> points, float time);
    static TweenHandle MoveSplineLocal(TweenTarget target, std::vector<Vec3> points, float time);
    // To the rotation of these Euler angles, the short way round (overshooting easings turn past it).
    static TweenHandle RotateLocal(TweenTarget target, const Vec3& eulerDegrees, float time);
    static TweenHandle Rotate(TweenTarget target, const Vec3& eulerDegrees, float time);
    // By `degrees` about an axis through the object's own position, counting whole turns (a spin).
    static TweenHandle RotateAround(TweenTarget target, const Vec3& axis, float degrees, float time,
                                    Space space = Space::World);

    // ---- colours: the target component if it implements IColorTarget, else the first one on the object ----
    // Alpha only: red, green and blue are read anew at every update and kept.
    static TweenHandle Alpha(TweenTarget target, float to, float time);
    static TweenHandle Color(TweenTarget target, const arbook::Color& to, float time);

    // ---- values handed to a callback; the owner (may be null) is the object Cancel and death go by ----
    static TweenHandle Value(TweenTarget owner, float from, float to, float time,
                             std::function<void(float)> onUpdate = {});
    static TweenHandle Value(TweenTarget owner, const Vec3& from, const Vec3& to, float time,
                             std::function<void(const Vec3&)> onUpdate);
    static TweenHandle Value(TweenTarget owner, const arbook::Color& from, const arbook::Color& to, float time,
                             std::function<void(const arbook::Color&)> onUpdate);

    // ---- control ----
    // Every tween of the object (its transform, its components' colours, values it owns); completions run
    // now, in the tweens' order, when asked. Values stay where they are.
    static void Cancel(TweenTarget target, bool callComplete = false);
    static void Cancel(int id, bool callComplete = false);
    static bool IsTweening(TweenTarget target);
    static bool IsTweening(int id);
    static void Pause(int id);
    static void Resume(int id);
    // Pauses the tweens that exist now (tweens made afterwards run); ResumeAll resumes every paused one.
    static void PauseAll();
    static void ResumeAll();
    // Tweens not yet finished, cancelled or dropped.
    static int Count();
};

}  // namespace arbook
