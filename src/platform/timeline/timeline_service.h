#pragma once
// Advances every playing, enabled timeline players once per frame.
#include "platform/core/advance_service.h"

namespace arbook {

class TimelinePlayer;
using TimelineService = AdvanceService<TimelinePlayer>;

}  // namespace arbook
