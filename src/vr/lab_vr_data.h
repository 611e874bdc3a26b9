#pragma once
// The record of one lab experiment, authored with the scene data: its video and three pictures.
// Scene data names it {"asset": "labdata/NAME"}, read from content/labdata/NAME.json:
//   {"format": 1, "videoClip": {"asset": "video/X"}, "leftTexture": {"asset": "images/L"},
//    "midTexture": {"asset": "images/M"}, "rightTexture": {"asset": "images/R"}}
// Every key but "format" is optional.
#include <memory>
#include <string>

#include "platform/core/asset.h"
#include "platform/render/texture.h"
#include "platform/video/video_clip.h"

namespace arbook {

class LabVRData : public Asset {
public:
    Ref<arbook::VideoClip> videoClip;
    Ref<Texture2D> leftTexture;
    Ref<Texture2D> midTexture;
    Ref<Texture2D> rightTexture;

    const Ref<arbook::VideoClip>& VideoClip() const { return videoClip; }
    const Ref<Texture2D>& LeftTexture() const { return leftTexture; }
    const Ref<Texture2D>& MidTexture() const { return midTexture; }
    const Ref<Texture2D>& RightTexture() const { return rightTexture; }

    static bool Parse(const std::string& text, const std::string& file, LabVRData& out, std::string& error);
    static std::shared_ptr<LabVRData> Load(const std::string& path, std::string& error);
};

}  // namespace arbook
