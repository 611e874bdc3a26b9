/*
 * Runs timed changes of transforms, colours and plain values. The Tween functions build a
 * TweenData inside the one TweenService and hand back its id, through which the setters edit it
 * until it ends. SchedulerStep drops tweens whose object has died and passes the running ones to
 * Advance, which turns elapsed time into a fraction, and on to Apply, which writes the eased value
 * and runs the update callbacks. tweens_ owns the data and live_ finds it by id: End removes the
 * id at once, but Compact frees the data only when no pass or completion callback is running.
 */
#include "platform/tweens/tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/engine_service.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/tweens/color_target.h"
#include "platform/tweens/spline.h"
#include "platform/tweens/tween_service.h"

namespace arbook {

namespace detail {

namespace {
// One bit per axis, so a mask can name any set of them: 1 + 2 + 4 = 7 is all three.
constexpr std::uint8_t kX = 1, kY = 2, kZ = 4, kXYZ = 7;

// Raises a nesting count for its scope. Compact erases nothing while the count is above zero, so
// callbacks may cancel tweens while a caller still holds pointers to them.
struct Busy {
    explicit Busy(int& depth) : depth_(depth) { ++depth_; }
    ~Busy() { --depth_; }
    int& depth_;
};

Vec4 FromColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }
// Easings that overshoot carry the interpolated channels outside 0..1, so they are clamped here
// before anyone sees the colour.
Color ToColor(const Vec4& v) {
    auto c01 = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
    return {c01(v.x), c01(v.y), c01(v.z), c01(v.w)};
}
// Axes outside the mask keep the current value, so a MoveX and a MoveY tween can run on one object
// without undoing each other.
Vec3 Masked(const Vec3& current, const Vec3& value, std::uint8_t mask) {
    return {(mask & kX) ? value.x : current.x, (mask & kY) ? value.y : current.y, (mask & kZ) ? value.z : current.z};
}
// The one component a one-axis tween writes, as its float value.
float OneAxis(const Vec3& v, std::uint8_t mask) { return mask == kX ? v.x : mask == kY ? v.y : v.z; }
bool IsOneAxis(std::uint8_t mask) { return mask == kX || mask == kY || mask == kZ; }
// Exactly `to` at the end (a + (b - a) * 1 may miss b by a rounding step).
template <class V>
V Lerp(const V& from, const V& to, float e) {
    if (e == 1) return to;
    return from + (to - from) * e;
}
// A target given and alive; a missing one is an error, a dead one quietly makes no tween.
bool LiveTarget(const TweenTarget& target) {
    if (!target.object()) {
        Log::Error("A tween needs a target object");
        return false;
    }
    return target.object()->IsAlive();
}
}  // namespace

TweenService& TweenService::Get() {
    // Lives for the process, like the engine.
    static TweenService* service = [] {
        auto* s = new TweenService();
        Engine::Get().AddService(s, ServiceOrder::kTweens);
        return s;
    }();
    return *service;
}

// End removes the id from live_, so a finished or cancelled tween gives null here even while its
// data still waits in tweens_ for Compact.
TweenData* TweenService::Find(int id) {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second;
}

// Returns null when no tween can be made, so callers must test the result. Value tweens pass
// needsTransform as false and may then belong to an object that is not in a scene.
TweenData* TweenService::Make(TweenKind kind, const TweenTarget& target, float time, bool needsTransform) {
    if (!LiveTarget(target)) return nullptr;
    if (needsTransform && !target.gameObject()) {
        Log::Error("Cannot tween \"" + target.object()->name + "\": it is not a scene object or component");
        return nullptr;
    }
    // A transform tween lives as long as the scene object, whichever of its components named it.
    Object* life = needsTransform ? static_cast<Object*>(target.gameObject()) : target.object();
    // LiveTarget checked the object that was named; for a component, life is its scene object,
    // which needs its own check.
    if (!life->IsAlive()) return nullptr;
    // The shared pointer lets SchedulerStep ask IsAlive later without touching freed memory. An
    // empty one cannot be accepted, because a null life marks a tween without an owner, which is
    // not dropped by any death.
    auto keep = life->weak_from_this().lock();
    if (!keep) {
        Log::Error("Cannot tween \"" + target.object()->name + "\": it is not an engine object");
        return nullptr;
    }
    return Add(kind, std::move(keep), target.gameObject(), time);
}

// Does no checks and does not return null. A null life means the tween belongs to nothing and runs
// until it finishes or is cancelled.
TweenData* TweenService::Add(TweenKind kind, std::shared_ptr<Object> life, GameObject* go, float time) {
    auto t = std::make_unique<TweenData>();
    // Ids stay above 0, since 0 in a handle means that no tween was made, and an id still in live_
    // is passed over.
    do {
        if (++lastId_ <= 0) lastId_ = 1;
    } while (live_.count(lastId_));
    t->id = lastId_;
    t->kind = kind;
    t->life = std::move(life);
    t->gameObject = go;
    t->transform = go ? go->transform() : nullptr;
    t->duration = time;
    // SchedulerStep skips a tween in the frame that made it, which leaves time for the chained
    // setters.
    t->createdFrame = Time::frameCount;
    // The vector holds pointers, so this address stays good when tweens_ grows.
    TweenData* raw = t.get();
    tweens_.push_back(std::move(t));
    live_[raw->id] = raw;
    return raw;
}

// Marks the tween instead of deleting it, because callers go on using t, for instance to run its
// completion. A second call does nothing.
void TweenService::End(TweenData& t) {
    if (t.done) return;
    t.done = true;
    live_.erase(t.id);
    needsCompact_ = true;
}

// Called once, when the delay is over, so a delayed tween starts from where the target is then and
// not from where it was when the tween was made. Rotations go to qFrom, the other kinds to from.
void TweenService::ReadStart(TweenData& t) {
    Transform* tf = t.transform;
    switch (t.kind) {
        case TweenKind::Scale: t.from = Vec4(tf->localScale(), 0); break;
        case TweenKind::Position: t.from = Vec4(tf->position(), 0); break;
        case TweenKind::LocalPosition: t.from = Vec4(tf->localPosition(), 0); break;
        case TweenKind::Rotation: t.qFrom = tf->rotation(); break;
        case TweenKind::LocalRotation: t.qFrom = tf->localRotation(); break;
        case TweenKind::Alpha: t.from.x = t.colorTarget->GetColor().a; break;
        case TweenKind::Color: t.from = FromColor(t.colorTarget->GetColor()); break;
        default: break;  // spline, spin and values have no start to read
    }
}

// Writes the value for eased fraction e, which may lie outside 0..1, and then reports it. Kinds
// that set no value, vec or color of their own report e, a zero vector or a default colour to the
// matching callback.
void TweenService::Apply(TweenData& t, float e) {
    const Vec3 v = Lerp(Vec3(t.from), Vec3(t.to), e);
    float value = e;
    Vec3 vec(0);
    Color color;
    Transform* tf = t.transform;
    switch (t.kind) {
        case TweenKind::Scale:
            // The current scale is read again at each update, so changes made elsewhere to the
            // unmasked axes survive.
            vec = Masked(tf->localScale(), v, t.mask);
            tf->SetLocalScale(vec);
            if (IsOneAxis(t.mask)) value = OneAxis(vec, t.mask);
            break;
        case TweenKind::Position:
            vec = Masked(tf->position(), v, t.mask);
            tf->SetPosition(vec);
            if (IsOneAxis(t.mask)) value = OneAxis(vec, t.mask);
            break;
        case TweenKind::LocalPosition:
            vec = Masked(tf->localPosition(), v, t.mask);
            tf->SetLocalPosition(vec);
            if (IsOneAxis(t.mask)) value = OneAxis(vec, t.mask);
            break;
        case TweenKind::Rotation: {
            Quat q = glm::slerp(t.qFrom, t.qTo, e);  // shortest way; extrapolates for e outside 0..1
            tf->SetRotation(q);
            vec = math::ToEuler(q);
            break;
        }
        case TweenKind::LocalRotation: {
            Quat q = glm::slerp(t.qFrom, t.qTo, e);
            tf->SetLocalRotation(q);
            vec = math::ToEuler(q);
            break;
        }
        case TweenKind::RotateAround: {
            // Only the difference from the angle already applied is turned, which lets a spin
            // count whole turns and keeps rotation added by other code. With 720 degrees, e = 0.25
            // gives 180; at e = 0.5 the angle is 360, so another 180 is turned.
            const float angle = t.to.x * e;
            tf->Rotate(Vec3(t.axis), angle - t.applied, t.space);
            t.applied = angle;
            vec = tf->localEulerAngles();
            break;
        }
        case TweenKind::Spline:
        case TweenKind::SplineLocal:
            vec = t.spline->PointAt(e);
            if (t.kind == TweenKind::Spline)
                tf->SetPosition(vec);
            else
                tf->SetLocalPosition(vec);
            break;
        case TweenKind::Alpha:
            // Reads the colour afresh so that only alpha changes, even if red, green or blue were
            // set since the last update.
            color = t.colorTarget->GetColor();
            color.a = std::clamp(Lerp(t.from.x, t.to.x, e), 0.0f, 1.0f);
            t.colorTarget->SetColor(color);
            value = color.a;
            break;
        case TweenKind::Color:
            color = ToColor(Lerp(t.from, t.to, e));
            t.colorTarget->SetColor(color);
            break;
        case TweenKind::FloatValue: value = Lerp(t.from.x, t.to.x, e); break;
        case TweenKind::Vec3Value: vec = v; break;
        case TweenKind::ColorValue: color = ToColor(Lerp(t.from, t.to, e)); break;
    }
    // Callbacks come after the write, so they see the target already updated. One of them may
    // cancel this tween; t remains valid because the pass holds busy_ above zero, and Advance
    // checks done afterwards.
    if (t.onUpdate) t.onUpdate(value);
    if (t.onUpdateVec3) t.onUpdateVec3(vec);
    if (t.onUpdateColor) t.onUpdateColor(color);
}

// Adds this frame's time, starts the tween once its delay is over, works out the position within
// the current leg and applies it. A leg is one run of duration seconds in one direction.
void TweenService::Advance(TweenData& t) {
    const double dt = t.unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
    t.passed += dt;
    const double total = static_cast<double>(t.delay) + std::max(0.0f, t.duration);
    // Summed frame times can fall a hair short of the exact end, which would cost an extra frame.
    // The margin is 0.00001 s up to a total of one second and grows with it: 0.0002 s for 20 s.
    const double tolerance = 1e-5 * std::max(1.0, total);
    if (!t.started) {
        if (t.passed + tolerance < t.delay) return;
        t.started = true;
        // With a given start the target is not read. Rotations were given as Euler angles and are
        // converted here, since Apply interpolates from qFrom.
        if (!t.hasFrom)
            ReadStart(t);
        else if (t.kind == TweenKind::Rotation || t.kind == TweenKind::LocalRotation)
            t.qFrom = math::Euler(Vec3(t.from));
        if (t.onStart) t.onStart();
        if (t.done) return;  // cancelled by its own start callback
    }
    // The tolerance can start a tween slightly before its delay is over, hence the floor at 0.
    // With delay 0.5 and duration 1, passed = 0.6 gives 0.1, so the time beyond the delay is not
    // lost.
    const double active = std::max(0.0, t.passed - t.delay);
    bool finished = false;
    double fraction;  // along the current leg
    bool backwards = false;
    // Handled apart because the legs below divide by the duration.
    if (t.duration <= 0) {
        finished = true;
        fraction = 1;
    } else {
        const double legs = active / t.duration;
        if (t.loop == LoopMode::None) {
            // Dividing the tolerance by the duration turns seconds into legs, the unit being
            // compared.
            finished = legs + tolerance / t.duration >= 1;
            fraction = finished ? 1 : legs;
        } else {
            const bool pingPong = t.loop == LoopMode::PingPong;
            // A round trip is two legs, so three of them make 6. The value -1 stands for endless
            // and fails the totalLegs > 0 test below.
            const double totalLegs = t.loops <= 0 ? -1 : (pingPong ? 2.0 * t.loops : t.loops);
            long long leg;
            if (totalLegs > 0 && legs + tolerance / t.duration >= totalLegs) {
                finished = true;
                fraction = 1;
                backwards = pingPong;  // a round trip ends where it began
                leg = static_cast<long long>(totalLegs) - 1;
            } else {
                // With ping-pong, legs = 2.25 is leg 2, going forwards at 0.25; legs = 3.25 is leg
                // 3, odd and so going backwards, which gives p = 0.75 below.
                leg = static_cast<long long>(std::floor(legs));
                fraction = legs - static_cast<double>(leg);
                backwards = pingPong && leg % 2 == 1;
            }
            // A spin that starts over keeps the turns it has made.
            if (t.kind == TweenKind::RotateAround && !pingPong && leg > t.leg)
                t.applied -= t.to.x * static_cast<float>(leg - t.leg);
            // Lets the next update see how many legs went by, even several in one long frame. For
            // a looped 90 degree spin with 80 applied, entering leg 1 makes applied -10; at e =
            // 0.1 Apply then turns 9 + 10 = 19 degrees, 10 to finish the old leg and 9 of the new
            // one.
            t.leg = leg;
        }
    }
    // The fraction is mirrored before easing, so the way back retraces the same curve in reverse.
    // A finished ping-pong has fraction 1 backwards, which gives p = 0, the start.
    const float p = static_cast<float>(backwards ? 1 - fraction : fraction);
    Apply(t, Evaluate(t.ease, p));
    if (t.done) return;  // cancelled by its own update callback
    if (!finished) return;
    // Ended before its completion runs, so inside that callback IsTweening is false for this id
    // and cancelling it cannot run the completion again.
    End(t);
    if (t.onComplete) {
        // Moved to a local so that the function and its captures are destroyed when it returns,
        // not when Compact frees the tween.
        auto complete = std::move(t.onComplete);
        complete();
    }
}

void TweenService::SchedulerStep() {
    if (tweens_.empty()) return;
    const int frame = Time::frameCount;
    {
        // This block must close before Compact, which does nothing while busy_ is raised.
        Busy busy(busy_);
        // Tweens made during this pass are appended after n: they first advance next frame.
        for (std::size_t i = 0, n = tweens_.size(); i < n; ++i) {
            // Callbacks may append to tweens_ and move its storage, so the loop goes by index and
            // refers to the TweenData itself, which stays in place.
            TweenData& t = *tweens_[i];
            if (t.done || t.createdFrame >= frame) continue;
            if (t.life && !t.life->IsAlive()) {
                End(t);  // what it belongs to is gone: dropped, paused or not, without its completion
                continue;
            }
            if (!t.paused) Advance(t);
        }
    }
    Compact();
}

// When called during a pass it leaves needsCompact_ set, and the call made after the outermost
// pass does the erasing.
void TweenService::Compact() {
    if (!needsCompact_ || busy_ > 0) return;
    needsCompact_ = false;
    std::erase_if(tweens_, [](const std::unique_ptr<TweenData>& t) { return t->done; });
}

// Leaves the target at its last written value. Outside a pass the final Compact frees t, so the
// caller must not use it afterwards.
void TweenService::Cancel(TweenData& t, bool callComplete) {
    if (t.done) return;
    End(t);
    if (callComplete && t.onComplete) {
        auto complete = std::move(t.onComplete);
        // The completion may cancel other tweens; their erasing waits until this scope has closed.
        Busy busy(busy_);
        complete();
    }
    Compact();
}

void TweenService::CancelObject(const GameObject* go, bool callComplete) {
    // Tweens without an owner also have a null gameObject, so a null target would otherwise match
    // them all.
    if (!go) return;
    std::vector<TweenData*> hit;
    for (auto& t : tweens_)
        if (!t->done && t->gameObject == go) hit.push_back(t.get());
    // All are ended before any completion runs. A callback that cancels the same object again
    // finds nothing left of this batch, and tweens it makes for the object are not in hit and
    // survive.
    for (TweenData* t : hit) End(*t);
    if (callComplete) {
        // Without this, a Cancel inside one completion would compact tweens_ and free entries of
        // hit that are still to be visited.
        Busy busy(busy_);
        for (TweenData* t : hit)
            if (t->onComplete) {
                auto complete = std::move(t->onComplete);
                complete();
            }
    }
    Compact();
}

// Paused and delayed tweens count. Those whose object has died do not, although they stay in the
// list until the next SchedulerStep.
bool TweenService::IsTweening(const GameObject* go) const {
    if (!go) return false;
    for (const auto& t : tweens_)
        if (!t->done && t->gameObject == go && (!t->life || t->life->IsAlive())) return true;
    return false;
}

void TweenService::SetPausedAll(bool paused) {
    for (auto& t : tweens_)
        if (!t->done) t->paused = paused;
}

// Runs no completions. Called from a callback, it only marks the tweens, and the end of the pass
// frees them. lastId_ is not reset, so numbering does not begin again at 1.
void TweenService::Clear() {
    for (auto& t : tweens_) End(*t);
    live_.clear();
    Compact();
}

}  // namespace detail

// ---- targets and handles ---------------------------------------------------------------------------

using detail::LoopMode;
using detail::TweenData;
using detail::TweenKind;
using detail::TweenService;

// A component also yields its scene object. An object that is neither leaves both pointers null:
// it can own a value tween, but that tween is then reached by id only.
TweenTarget::TweenTarget(Object* object) : object_(object) {
    if (!object) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        gameObject_ = go;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        component_ = c;
        gameObject_ = c->gameObject();
    }
}

namespace {
// The setters share this lookup. An empty handle has id 0, which is not given to any tween, so a
// chain of setters after a failed creation does nothing. fn runs at once, so it may capture by
// reference.
template <class F>
TweenHandle& With(TweenHandle& h, F&& fn) {
    if (TweenData* t = TweenService::Get().Find(h.id)) fn(*t);
    return h;
}
}  // namespace

TweenHandle& TweenHandle::SetEase(Ease ease) {
    return With(*this, [&](TweenData& t) { t.ease = ease; });
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Negative delays count as none.
    return With(*this, [&](TweenData& t) { t.delay = std::max(0.0f, seconds); });
}
TweenHandle& TweenHandle::SetFrom(float value) {
    return With(*this, [&](TweenData& t) {
        t.from.x = value;
        t.hasFrom = true;
    });
}
// hasFrom stops Advance from reading the target at the start. For rotations the angles wait here
// until the start, when they become qFrom.
TweenHandle& TweenHandle::SetFrom(const Vec3& value) {
    return With(*this, [&](TweenData& t) {
        t.from = Vec4(value, 0);
        t.hasFrom = true;
    });
}
TweenHandle& TweenHandle::SetFrom(const Color& value) {
    return With(*this, [&](TweenData& t) {
        t.from = detail::FromColor(value);
        // FromColor puts red in x, but an alpha tween keeps its single number there: for (1, 0, 0,
        // 0.25), x changes from 1 to 0.25.
        if (t.kind == TweenKind::Alpha) t.from.x = value.a;
        t.hasFrom = true;
    });
}
// A tween has one slot for each callback, so setting one again replaces the earlier function.
TweenHandle& TweenHandle::SetOnStart(std::function<void()> fn) {
    return With(*this, [&](TweenData& t) { t.onStart = std::move(fn); });
}
TweenHandle& TweenHandle::SetOnUpdate(std::function<void(float)> fn) {
    return With(*this, [&](TweenData& t) { t.onUpdate = std::move(fn); });
}
TweenHandle& TweenHandle::SetOnUpdateVec3(std::function<void(const Vec3&)> fn) {
    return With(*this, [&](TweenData& t) { t.onUpdateVec3 = std::move(fn); });
}
TweenHandle& TweenHandle::SetOnUpdateColor(std::function<void(const Color&)> fn) {
    return With(*this, [&](TweenData& t) { t.onUpdateColor = std::move(fn); });
}
TweenHandle& TweenHandle::SetOnComplete(std::function<void()> fn) {
    return With(*this, [&](TweenData& t) { t.onComplete = std::move(fn); });
}
// Counts round trips, not legs; Advance doubles the number.
TweenHandle& TweenHandle::SetLoopPingPong(int roundTrips) {
    return With(*this, [&](TweenData& t) {
        t.loop = LoopMode::PingPong;
        t.loops = roundTrips;
    });
}
// Each run begins again at the start value, and the last one ends at the end value; times = 1
// plays like a tween without a loop.
TweenHandle& TweenHandle::SetLoopClamp(int times) {
    return With(*this, [&](TweenData& t) {
        t.loop = LoopMode::Clamp;
        t.loops = times;
    });
}
TweenHandle& TweenHandle::SetUseUnscaledTime(bool unscaled) {
    return With(*this, [&](TweenData& t) { t.unscaled = unscaled; });
}
bool TweenHandle::IsTweening() const { return Tween::IsTweening(id); }
void TweenHandle::Cancel(bool callComplete) const { Tween::Cancel(id, callComplete); }
void TweenHandle::Pause() const { Tween::Pause(id); }
void TweenHandle::Resume() const { Tween::Resume(id); }

// ---- making tweens ---------------------------------------------------------------------------------

namespace {
TweenHandle MakeVector(TweenKind kind, const TweenTarget& target, const Vec3& to, std::uint8_t mask, float time) {
    TweenData* t = TweenService::Get().Make(kind, target, time, true);
    if (!t) return {};
    t->to = Vec4(to, 0);
    t->mask = mask;
    return TweenHandle(t->id);
}

// The zeros on the other axes are placeholders: Masked does not write them to the target.
Vec3 OnAxis(std::uint8_t mask, float v) {
    return {mask == detail::kX ? v : 0, mask == detail::kY ? v : 0, mask == detail::kZ ? v : 0};
}

// The tween runs between quaternions, so from 0 to 270 degrees about one axis it turns 90 the
// other way. Longer turns need RotateAround.
TweenHandle MakeRotation(TweenKind kind, const TweenTarget& target, const Vec3& euler, float time) {
    TweenData* t = TweenService::Get().Make(kind, target, time, true);
    if (!t) return {};
    t->to = Vec4(euler, 0);
    t->qTo = math::Euler(euler);
    return TweenHandle(t->id);
}

// The points are fixed when the tween is made, and the object's own position plays no part: it
// goes onto the path at the first update after the delay.
TweenHandle MakeSpline(TweenKind kind, const TweenTarget& target, std::vector<Vec3> points, float time) {
    if (points.size() < 2) {
        Log::Error("A spline move needs at least two points, got " + std::to_string(points.size()));
        return {};
    }
    TweenData* t = TweenService::Get().Make(kind, target, time, true);
    if (!t) return {};
    t->spline = std::make_shared<const CatmullRomSpline>(std::move(points));
    return TweenHandle(t->id);
}

// Prefers the named component and falls back on the scene object. keep receives shared ownership
// of the component behind the returned raw pointer, and the two are only valid together.
IColorTarget* FindColorTarget(const TweenTarget& target, std::shared_ptr<Object>& keep) {
    Component* c = nullptr;
    IColorTarget* color = nullptr;
    if (target.component()) {
        color = ComponentCast<IColorTarget>(target.component());
        c = target.component();
    }
    if (!color && target.gameObject()) {
        if (auto found = target.gameObject()->GetComponent<IColorTarget>()) {
            color = found.get();
            // IColorTarget gives no shared pointer itself, so the component that implements it is
            // needed for one.
            c = dynamic_cast<Component*>(color);
        }
    }
    if (color && c) keep = c->weak_from_this().lock();
    // Without ownership nothing would keep the pointer valid between updates, so this counts as
    // having no colour target.
    return keep ? color : nullptr;
}

// Uses Add instead of Make because the tween must end with the component that holds the colour,
// not with the scene object. The scene object is still recorded, so cancelling by object reaches
// it.
TweenHandle MakeColor(TweenKind kind, const TweenTarget& target, const Vec4& to, float time) {
    if (!detail::LiveTarget(target)) return {};
    std::shared_ptr<Object> keep;
    IColorTarget* color = FindColorTarget(target, keep);
    if (!color) {
        Log::Error("Cannot tween the colour of \"" + target.object()->name + "\": it has nothing with a colour");
        return {};
    }
    TweenData* t = TweenService::Get().Add(kind, std::move(keep), target.gameObject(), time);
    t->colorTarget = color;
    t->to = to;
    return TweenHandle(t->id);
}

// No owner is allowed, but a dead one makes no tween. The life is that of the object named, so a
// component's death ends the tween even if its scene object lives on.
TweenData* MakeValue(TweenKind kind, const TweenTarget& owner, float time) {
    if (!owner.object()) return TweenService::Get().Add(kind, nullptr, nullptr, time);
    return TweenService::Get().Make(kind, owner, time, false);
}
}  // namespace

TweenHandle Tween::Scale(TweenTarget target, const Vec3& to, float time) {
    return MakeVector(TweenKind::Scale, target, to, detail::kXYZ, time);
}
TweenHandle Tween::ScaleX(TweenTarget target, float to, float time) {
    return MakeVector(TweenKind::Scale, target, OnAxis(detail::kX, to), detail::kX, time);
}
TweenHandle Tween::ScaleY(TweenTarget target, float to, float time) {
    return MakeVector(TweenKind::Scale, target, OnAxis(detail::kY, to), detail::kY, time);
}
TweenHandle Tween::ScaleZ(TweenTarget target, float to, float time) {
    return MakeVector(TweenKind::Scale, target, OnAxis(detail::kZ, to), detail::kZ, time);
}
TweenHandle Tween::Move(TweenTarget target, const Vec3& to, float time) {
    return MakeVector(TweenKind::Position, target, to, detail::kXYZ, time);
}
TweenHandle Tween::MoveX(TweenTarget target, float to, float time) {
    return MakeVector(TweenKind::Position, target, OnAxis(detail::kX, to), detail::kX, time);
}
TweenHandle Tween::MoveY(TweenTarget target, float to, float time) {
    return MakeVector(TweenKind::Position, target, OnAxis(detail::kY, to), detail::kY, time);
}
TweenHandle Tween::MoveZ(TweenTarget target, float to, float time) {
    return MakeVector(TweenKind::Position, target, OnAxis(detail::kZ, to), detail::kZ, time);
}
TweenHandle Tween::MoveLocal(TweenTarget target, const Vec3& to, float time) {
    return MakeVector(TweenKind::LocalPosition, target, to, detail::kXYZ, time);
}
TweenHandle Tween::MoveLocalX(TweenTarget target, float to, float time) {
    return MakeVector(TweenKind::LocalPosition, target, OnAxis(detail::kX, to), detail::kX, time);
}
TweenHandle Tween::MoveLocalY(TweenTarget target, float to, float time) {
    return MakeVector(TweenKind::LocalPosition, target, OnAxis(detail::kY, to), detail::kY, time);
}
TweenHandle Tween::MoveLocalZ(TweenTarget target, float to, float time) {
    return MakeVector(TweenKind::LocalPosition, target, OnAxis(detail::kZ, to), detail::kZ, time);
}
TweenHandle Tween::MoveSpline(TweenTarget target, std::vector<Vec3> points, float time) {
    return MakeSpline(TweenKind::Spline, target, std::move(points), time);
}
TweenHandle Tween::MoveSplineLocal(TweenTarget target, std::vector<Vec3> points, float time) {
    return MakeSpline(TweenKind::SplineLocal, target, std::move(points), time);
}
TweenHandle Tween::RotateLocal(TweenTarget target, const Vec3& eulerDegrees, float time) {
    return MakeRotation(TweenKind::LocalRotation, target, eulerDegrees, time);
}
TweenHandle Tween::Rotate(TweenTarget target, const Vec3& eulerDegrees, float time) {
    return MakeRotation(TweenKind::Rotation, target, eulerDegrees, time);
}
TweenHandle Tween::RotateAround(TweenTarget target, const Vec3& axis, float degrees, float time, Space space) {
    // Normalizing an axis of zero length would divide by zero, so such an axis is refused before a
    // tween is added.
    if (glm::length(axis) < 1e-6f) {
        Log::Error("A rotation tween needs a non-zero axis");
        return {};
    }
    TweenData* t = TweenService::Get().Make(TweenKind::RotateAround, target, time, true);
    if (!t) return {};
    t->axis = glm::normalize(axis);
    t->to.x = degrees;
    t->space = space;
    return TweenHandle(t->id);
}
TweenHandle Tween::Alpha(TweenTarget target, float to, float time) {
    return MakeColor(TweenKind::Alpha, target, Vec4(to, 0, 0, 0), time);
}
TweenHandle Tween::Color(TweenTarget target, const arbook::Color& to, float time) {
    return MakeColor(TweenKind::Color, target, detail::FromColor(to), time);
}
// Values have no target to read, so the start is marked as given from the outset. From 10 to 20,
// an eased fraction of 0.25 passes 12.5 to onUpdate.
TweenHandle Tween::Value(TweenTarget owner, float from, float to, float time, std::function<void(float)> onUpdate) {
    TweenData* t = MakeValue(TweenKind::FloatValue, owner, time);
    if (!t) return {};
    t->from.x = from;
    t->to.x = to;
    t->hasFrom = true;
    t->onUpdate = std::move(onUpdate);
    return TweenHandle(t->id);
}
TweenHandle Tween::Value(TweenTarget owner, const Vec3& from, const Vec3& to, float time,
                         std::function<void(const Vec3&)> onUpdate) {
    TweenData* t = MakeValue(TweenKind::Vec3Value, owner, time);
    if (!t) return {};
    t->from = Vec4(from, 0);
    t->to = Vec4(to, 0);
    t->hasFrom = true;
    t->onUpdateVec3 = std::move(onUpdate);
    return TweenHandle(t->id);
}
// Apply clamps the channels to 0..1 before onUpdate gets them, while float and vector values pass
// through with any overshoot.
TweenHandle Tween::Value(TweenTarget owner, const arbook::Color& from, const arbook::Color& to, float time,
                         std::function<void(const arbook::Color&)> onUpdate) {
    TweenData* t = MakeValue(TweenKind::ColorValue, owner, time);
    if (!t) return {};
    t->from = detail::FromColor(from);
    t->to = detail::FromColor(to);
    t->hasFrom = true;
    t->onUpdateColor = std::move(onUpdate);
    return TweenHandle(t->id);
}

// ---- control ---------------------------------------------------------------------------------------

void Tween::Cancel(TweenTarget target, bool callComplete) {
    TweenService::Get().CancelObject(target.gameObject(), callComplete);
}
// An id that has already ended is ignored, so its completion does not run a second time.
void Tween::Cancel(int id, bool callComplete) {
    if (TweenData* t = TweenService::Get().Find(id)) TweenService::Get().Cancel(*t, callComplete);
}
bool Tween::IsTweening(TweenTarget target) { return TweenService::Get().IsTweening(target.gameObject()); }
bool Tween::IsTweening(int id) {
    TweenData* t = TweenService::Get().Find(id);
    return t && (!t->life || t->life->IsAlive());
}
// No time is added while paused, so a remaining delay is held as well. The tween is still dropped
// if its object dies.
void Tween::Pause(int id) {
    if (TweenData* t = TweenService::Get().Find(id)) t->paused = true;
}
void Tween::Resume(int id) {
    if (TweenData* t = TweenService::Get().Find(id)) t->paused = false;
}
void Tween::PauseAll() { TweenService::Get().SetPausedAll(true); }
void Tween::ResumeAll() { TweenService::Get().SetPausedAll(false); }
int Tween::Count() { return TweenService::Get().LiveCount(); }

}  // namespace arbook
