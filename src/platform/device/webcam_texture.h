#pragma once
// A texture showing a camera's live picture. Play opens the device (by name; "" is the first device),
// Stop closes it. Until it first plays, the size reads as 16 x 16. A playing texture gets a new frame
// every frame; didUpdateThisFrame tells whether this frame has a new one.
#include <memory>
#include <string>
#include <vector>

#include "platform/device/camera_devices.h"
#include "platform/render/texture.h"

namespace arbook {

class WebCamTexture : public Texture {
public:
    explicit WebCamTexture(std::string deviceName = "", int requestedWidth = 0, int requestedHeight = 0);
    ~WebCamTexture() override;
    static Ref<WebCamTexture> New(const std::string& deviceName = "", int requestedWidth = 0, int requestedHeight = 0);
    static std::vector<WebCamDevice> devices() { return CameraDevices::devices(); }

    std::string deviceName;
    int requestedWidth = 0;
    int requestedHeight = 0;

    // False (with an error logged) when the device cannot be opened.
    bool Play();
    void Stop();
    bool isPlaying() const { return static_cast<bool>(stream_); }

    int width() const override { return width_; }
    int height() const override { return height_; }
    int videoRotationAngle() const { return rotation_; }
    bool videoVerticallyMirrored() const { return mirrored_; }
    bool didUpdateThisFrame() const;
    long frameIndex() const { return frame_; }

    // The current frame (empty while not playing).
    const std::vector<Color32>& GetPixels32();
    Color GetPixel(int x, int y);

    // Every playing texture moves to its next frame (the frame's device step does).
    static void AdvanceAll();
    static void StopAll();

private:
    std::unique_ptr<CameraStream> stream_;
    int width_ = 16, height_ = 16, rotation_ = 0;
    bool mirrored_ = false;
    long frame_ = 0;
    int firstFrame_ = 0;
    long cachedFrame_ = -1;
    std::vector<Color32> pixels_;
};

}  // namespace arbook
