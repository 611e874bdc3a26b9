#pragma once
// The deterministic backend: records what each camera would draw and keeps no GPU state.
// A camera that clears with a colour (SolidColor, or Skybox: there is no sky here) fills its area of a
// render texture's colour storage with its background colour; on the screen the same areas are kept as
// rectangles, so reading screen pixels gives the colour of the last camera that cleared them
// (black where none did).
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/render/render_backend.h"

namespace arbook {

struct DrawRecord {
    int frame = 0;
    std::string camera;  // the camera object's name
    CameraDraw draw;
    // Names of the drawn renderers' objects, in draw order.
    std::vector<std::string> objects;
};

class TestRenderBackend : public RenderBackend {
public:
    // At most this many records are kept (the oldest go first), so long runs stay small.
    static constexpr std::size_t kMaxRecords = 64;

    const char* Name() const override { return "test"; }
    void DrawCamera(const CameraDraw& draw) override;
    bool ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) override;
    void TextureApplied(Texture2D&) override { ++textureUploads; }
    void Reset() override;

    const std::deque<DrawRecord>& records() const { return records_; }
    // Records of the last frame that drew anything.
    std::vector<const DrawRecord*> LastFrame() const;
    // The last record of a camera object's name, or null.
    const DrawRecord* LastOf(const std::string& cameraName) const;
    void ClearRecords() { records_.clear(); }
    // How often a camera object of that name has drawn since the last reset.
    int DrawsOf(const std::string& cameraName) const;
    int drawCount = 0;  // cameras drawn since the last reset
    int textureUploads = 0;

private:
    struct ScreenFill {
        RectInt rect;
        Color32 color;
    };
    std::deque<DrawRecord> records_;
    std::map<std::string, int> drawsByCamera_;
    std::vector<ScreenFill> screen_;
};

}  // namespace arbook
