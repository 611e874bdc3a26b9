#pragma once
// The VR worlds' scene scripts and their pieces, for scene data.

namespace arbook {

class Registry;

void RegisterWorldsTypes(Registry& registry);
void ResetWorldsStatics();

}  // namespace arbook
