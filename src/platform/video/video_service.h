#pragma once
// Advances every playing, enabled video players once per frame.
#include "platform/core/advance_service.h"

namespace arbook {

class VideoPlayer;
using VideoService = AdvanceService<VideoPlayer>;

}  // namespace arbook
