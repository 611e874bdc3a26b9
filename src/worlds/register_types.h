#pragma once
// The VR worlds' scene scripts for scene data, and their process-wide values back to their start.
namespace arbook {

class Registry;

void RegisterWorldsTypes(Registry& r);
void ResetWorldsStatics();

}  // namespace arbook
