#pragma once
namespace arbook {
class Registry;
// The splash, the menus, scene loading, tracker data installation and the small shell components.
void RegisterShellTypes(Registry& registry);
}  // namespace arbook
