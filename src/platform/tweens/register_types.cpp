/*
 * Sets up the tweens at start: fetches their service, registers easing names and the path
 * component, and offers a way to clear the running tweens.
 */
#include "platform/tweens/register_types.h"

#include "platform/core/registry.h"
#include "platform/tweens/ease.h"
#include "platform/tweens/tween_path.h"
#include "platform/tweens/tween_service.h"

namespace arbook {

void RegisterTweenTypes(Registry& registry) {
    detail::TweenService::Get();
    std::vector<std::pair<std::string, int>> names;
    // Each name is paired with its enum value.
    for (int i = 0; i < kEaseCount; ++i) names.emplace_back(EaseName(static_cast<Ease>(i)), i);
    registry.Enum<Ease>(std::move(names));
    registry.Class<TweenPath, Component>("TweenPath").Field("points", &TweenPath::points);
}

void ResetTweenStatics() { detail::TweenService::Get().Clear(); }

}  // namespace arbook
