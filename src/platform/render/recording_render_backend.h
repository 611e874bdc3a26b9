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

// One resource call, as the backend heard it.
enum class ResourceOp { Created, Changed, Destroyed, Released };
struct ResourceRecord {
    int frame = 0;
    ResourceOp op = ResourceOp::Created;
    ResourceKind kind = ResourceKind::Mesh;
    ResourceId id = 0;
    std::string name;  // the object's name (none for Destroyed: the object is gone)
};

// One draw item as recorded: plain values and ids, so a record keeps no engine object alive.
// `packet` and the record's `materials` are the packets the backend was given, without their views
// (names, vertex, particle and pixel data, the UI element: see `object` and `ui`).
struct DrawItemRecord {
    DrawKind kind = DrawKind::Mesh;
    std::string object;       // the drawn component's object
    ResourceId mesh = 0;      // meshes
    ResourceId texture = 0;   // the background's or UI element's texture (0: none)
    ResourceId lookup = 0;    // a mesh drawn through a capture lookup ("AR/CaptureLookup"): its lookup texture
    int sortingOrder = 0;
    int particleCount = 0;    // particles
    UiElement ui;             // UI elements (its texture ref left empty; see `texture`)
    ItemPacket packet;
};

struct DrawRecord {
    int frame = 0;
    std::string camera;  // the camera object's name
    CameraPackets draw;  // the camera's settings (its items are in `items`, its materials in `materials`)
    // Names of the drawn components' objects, in draw order.
    std::vector<std::string> objects;
    std::vector<DrawItemRecord> items;
    std::vector<MaterialPacket> materials;
    // An item's material packets.
    std::span<const MaterialPacket> MaterialsOf(const DrawItemRecord& item) const {
        return {materials.data() + item.packet.firstMaterial, item.packet.materialCount};
    }
    // The kinds in draw order.
    std::vector<DrawKind> Kinds() const;
};

class RecordingRenderBackend : public RenderBackend {
public:
    // At most this many records are kept (the oldest go first), so long runs stay small.
    static constexpr std::size_t kMaxRecords = 64;

    const char* Name() const override { return "recording"; }
    void DrawCamera(const CameraPackets& draw) override;
    bool ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) override;
    void TextureApplied(Texture2D&) override {}
    void Reset() override;

    void BeginFrame(const FrameInfo& info) override;
    void EndFrame() override;
    void MeshCreated(const Mesh& mesh) override;
    void MeshChanged(const Mesh& mesh) override;
    void MeshDestroyed(ResourceId id) override;
    void TextureCreated(const Texture& texture) override;
    void TextureChanged(const Texture& texture) override;
    void TextureDestroyed(ResourceId id) override;
    void RenderTextureCreated(RenderTexture& texture) override;
    void RenderTextureReleased(RenderTexture& texture) override;
    void RenderTextureDestroyed(ResourceId id) override;
    void ShaderCreated(const Shader& shader) override;
    void ShaderChanged(const Shader& shader) override;
    void ShaderDestroyed(ResourceId id) override;

    // Resource calls, oldest first (at most kMaxResourceRecords; the oldest go first).
    static constexpr std::size_t kMaxResourceRecords = 4096;
    const std::deque<ResourceRecord>& resourceRecords() const { return resources_; }
    // How many calls of that kind the id had.
    int CountOf(ResourceOp op, ResourceId id) const;
    // Frames begun and ended since the last reset; whether a frame is open now.
    int framesBegun = 0;
    int framesEnded = 0;
    bool inFrame = false;

    const std::deque<DrawRecord>& records() const { return records_; }
    // Records of the last frame that drew anything.
    std::vector<const DrawRecord*> LastFrame() const;
    // The last record of a camera object's name, or null.
    const DrawRecord* LastOf(const std::string& cameraName) const;
    void ClearRecords() { records_.clear(); }
    // How often a camera object of that name has drawn since the last reset.
    int DrawsOf(const std::string& cameraName) const;
    int drawCount = 0;  // cameras drawn since the last reset
    int textureUploads = 0;  // texture contents handed over (TextureCreated and TextureChanged)

private:
    struct ScreenFill {
        RectInt rect;
        Color32 color;
    };
    void Note(ResourceOp op, ResourceKind kind, ResourceId id, const std::string& name);
    std::deque<DrawRecord> records_;
    std::deque<ResourceRecord> resources_;
    std::map<std::string, int> drawsByCamera_;
    std::vector<ScreenFill> screen_;
    Color lastBackground_{-1, -1, -1, -1};  // the colour last converted, and what it came to
    Color32 lastBackground32_;
};

}  // namespace arbook
