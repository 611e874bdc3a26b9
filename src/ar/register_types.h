#pragma once
namespace arbook {
class Registry;
// The AR page classes: tracking manager, experience control, overlay controls, test page parts.
void RegisterArTypes(Registry& registry);
void ResetArStatics();
}  // namespace arbook
