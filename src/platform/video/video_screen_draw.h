#pragma once
// The pictures of video players whose renderMode puts them on a camera's far plane (video_player.h).
namespace arbook {

// Add the players' draw source to the render step (once; RegisterVideoTypes does).
void InstallVideoScreenDraws();

}  // namespace arbook
