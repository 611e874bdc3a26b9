#pragma once
// The wait for a video player's preparation, which ends also when it cannot end well: the decoder refused
// the clip (it logged why), the player has no clip, or it was stopped.
#include "platform/video/video_player.h"

namespace arbook {

inline bool PreparationOver(const VideoPlayer& player) { return player.isPrepared() || !player.isPreparing(); }

}  // namespace arbook
