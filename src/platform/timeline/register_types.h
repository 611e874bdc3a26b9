#pragma once
// The timeline folder's registration: the TimelinePlayer component (with its event bindings), the
// PlayState and TimelineWrap enums, the "timelines/NAME" asset loader and the timeline service.
// ResetTimelineStatics drops the service's players.
namespace arbook {

class Registry;

void RegisterTimelineTypes(Registry& registry);
void ResetTimelineStatics();

}  // namespace arbook
