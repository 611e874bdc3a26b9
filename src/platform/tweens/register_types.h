#pragma once
// Registration and reset of the tweens (platform/tweens).
namespace arbook {

class Registry;

// Adds the tween service to the engine (frame step 5, after the routine scheduler), the easing names
// ("linear", "easeOutBack", ...) for Ease fields, and the TweenPath component.
void RegisterTweenTypes(Registry& registry);
// Drops every tween without its callbacks (Engine::Reset does the same).
void ResetTweenStatics();

}  // namespace arbook
