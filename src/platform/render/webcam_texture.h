#pragma once
// A texture showing a camera's live picture. Play opens the device (by name; "" is the first device)
// through the shared camera feed (platform/core/camera_frame.h), Stop lets go of it. Until it first
// plays, the size reads as 16 x 16. A playing texture gets a new frame every frame; didUpdateThisFrame
// tells whether this frame has a new one. Readers of the same device in the same frame (the tracker,
// another camera texture) see the same frame and pixel buffer.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/camera_frame.h"
#include "platform/render/texture.h"

namespace arbook {

class WebCamTexture : public Texture {
public:
    explicit WebCamTexture(std::string deviceName = "", int requestedWidth = 0, int requestedHeight = 0);
    ~WebCamTexture() override;
    static Ref<WebCamTexture> New(const std::string& deviceName = "", int requestedWidth = 0, int requestedHeight = 0);
    static std::vector<CameraDeviceInfo> devices() { return Cameras::devices(); }

    std::string deviceName;
    int requestedWidth = 0;
    int requestedHeight = 0;

    // False (with an error logged) when the device cannot be opened.
    bool Play();
    void Stop();
    bool isPlaying() const { return static_cast<bool>(feed_); }

    int width() const override { return width_; }
    int height() const override { return height_; }
    TextureKind kind() const override { return TextureKind::Camera; }
    int videoRotationAngle() const { return rotation_; }
    bool videoVerticallyMirrored() const { return mirrored_; }
    bool didUpdateThisFrame() const;
    long frameIndex() const { return frame_; }

    // The current camera frame (empty while not playing): the feed's shared pixels, not a copy.
    const CameraFrame& CurrentFrame();
    // The current frame as colours, rows from the bottom (empty while not playing). Converted once per frame.
    const std::vector<Color32>& GetPixels32();
    Color GetPixel(int x, int y);

    // Takes this frame's picture; contentVersion() moves on when it is a new one.
    void Refresh() override;

    // Every playing texture moves to its next frame (the frame's device step does).
    static void AdvanceAll();
    static void StopAll();

private:
    std::shared_ptr<CameraFeed> feed_;
    int width_ = 16, height_ = 16, rotation_ = 0;
    bool mirrored_ = false;
    long frame_ = 0;
    int firstFrame_ = 0;
    CameraFrame current_;
    long currentOf_ = -1;
    SharedPixels converted_;
    SharedPixels refreshed_;  // the picture contentVersion() last counted  // the buffer colours_ was made from
    std::vector<Color32> colours_;
};

}  // namespace arbook
