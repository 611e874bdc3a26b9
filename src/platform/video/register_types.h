#pragma once
// The video folder's registration: the VideoPlayer component, the "video/NAME" clip loader and the video
// service. ResetVideoStatics puts the synthetic decoder back.
namespace arbook {

class Registry;

void RegisterVideoTypes(Registry& registry);
void ResetVideoStatics();

}  // namespace arbook
