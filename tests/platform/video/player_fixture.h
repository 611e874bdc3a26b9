#pragma once
// A video player on a new object, with a clip from the content folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/asset.h"
#include "platform/core/game_object.h"
#include "platform/video/video_clip.h"
#include "platform/video/video_player.h"

namespace arbook::testing {

inline Ref<VideoPlayer> MakeVideoPlayer(const std::string& clip) {
    auto go = GameObject::Create("screen");
    auto p = go->AddComponent<VideoPlayer>();
    std::string error;
    p->SetClip(AssetDatabase::Load<VideoClip>(clip, &error));
    EXPECT_TRUE(p->clip()) << error;
    return p;
}

}  // namespace arbook::testing
