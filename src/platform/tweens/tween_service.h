#pragma once
// Inside the tweens (not for app code: use tween.h). One engine service (ServiceOrder::kTweens, after the
// routine scheduler in frame step 5) advances every tween once per frame, in the order they were made.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/tweens/tween.h"

namespace arbook {

class CatmullRomSpline;

namespace detail {

// clang-format off
enum class TweenKind : std::uint8_t {
    Scale, Position, LocalPosition, Rotation, LocalRotation, RotateAround, Spline, SplineLocal,
    Alpha, Color, FloatValue, Vec3Value, ColorValue,
};
// clang-format on
enum class LoopMode : std::uint8_t { None, Clamp, PingPong };

struct TweenData {
    int id = 0;
    TweenKind kind = TweenKind::FloatValue;
    Ease ease = Ease::Linear;
    LoopMode loop = LoopMode::None;
    std::uint8_t mask = 7;  // the vector components written (x 1, y 2, z 4)
    bool started = false, paused = false, done = false, unscaled = false, hasFrom = false;
    Space space = Space::World;
    int createdFrame = 0;  // Time::frameCount when made; it first advances in a later frame
    int loops = 0;
    long long leg = 0;  // loop leg reached (spins carry their turns across legs)
    double passed = 0;  // time counted since it first advanced, delay included
    float delay = 0, duration = 0;
    std::shared_ptr<Object> life;      // what must stay alive (target, colour component or value owner)
    GameObject* gameObject = nullptr;  // what Cancel(object) goes by
    Transform* transform = nullptr;
    IColorTarget* colorTarget = nullptr;
    Vec4 from{0}, to{0};  // floats in x, vectors in xyz, colours in xyzw, spin degrees in to.x
    Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
    Vec3 axis{0, 1, 0};
    float applied = 0;  // spin degrees written so far
    std::shared_ptr<const CatmullRomSpline> spline;
    std::function<void()> onStart, onComplete;
    std::function<void(float)> onUpdate;
    std::function<void(const Vec3&)> onUpdateVec3;
    std::function<void(const Color&)> onUpdateColor;
};

class TweenService : public EngineService {
public:
    static TweenService& Get();

    // A new tween of a live target; null (with a logged error for bad input) when none can be made.
    TweenData* Make(TweenKind kind, const TweenTarget& target, float time, bool needsTransform);
    TweenData* Add(TweenKind kind, std::shared_ptr<Object> life, GameObject* go, float time);
    TweenData* Find(int id);  // live tweens only
    void Cancel(TweenData& t, bool callComplete);
    void CancelObject(const GameObject* go, bool callComplete);
    bool IsTweening(const GameObject* go) const;
    void SetPausedAll(bool paused);
    int LiveCount() const { return static_cast<int>(live_.size()); }
    void Clear();

    void SchedulerStep() override;
    void Reset() override { Clear(); }

private:
    TweenService() = default;
    void Advance(TweenData& t);
    void ReadStart(TweenData& t);
    void Apply(TweenData& t, float eased);
    void End(TweenData& t);
    void Compact();

    std::vector<std::unique_ptr<TweenData>> tweens_;  // in the order they were made
    std::unordered_map<int, TweenData*> live_;
    int lastId_ = 0;
    int busy_ = 0;  // callbacks are running: finished entries must stay until they return
    bool needsCompact_ = false;
};

}  // namespace detail
}  // namespace arbook
