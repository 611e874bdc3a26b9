/*
 * Stands in for a GPU by keeping, in memory, a list of what was asked of it. Each camera draw is
 * copied into a record that outlives the call, and its background clear is applied either to the
 * target's pixels or to a list of screen rectangles, which is what pixel reads answer from.
 * Meshes, sprites and other items are recorded but leave no mark on those pixels. Resource notices
 * go to a second list. Both lists are capped and lose their oldest entries, while the plain
 * counters run on until Reset.
 */
#include "platform/render/recording_render_backend.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"

namespace arbook {

namespace {

// A packet's texture without its pixels: a record keeps no picture alive and points into nothing.
void Strip(TextureBinding& t) {
    t.pixels = nullptr;
    t.picture = nullptr;
}

}  // namespace

void RecordingRenderBackend::DrawCamera(const CameraPackets& draw) {
    // The oldest record's storage is reused once the list is full (every field written anew): long runs
    // record without allocating.
    DrawRecord rec;
    if (records_.size() >= kMaxRecords) {
        rec = std::move(records_.front());
        records_.pop_front();
    }
    rec.frame = Time::frameCount;
    rec.camera.assign(draw.camera);
    // The name now lives in rec.camera; the packet's own field is emptied so the record doesn't
    // refer to the caller's data.
    rec.draw.camera = {};
    rec.draw.target = draw.target;
    rec.draw.targetDepthBits = draw.targetDepthBits;
    rec.draw.targetPixels = nullptr;
    rec.draw.targetWidth = draw.targetWidth;
    rec.draw.targetHeight = draw.targetHeight;
    rec.draw.pixelRect = draw.pixelRect;
    rec.draw.clearFlags = draw.clearFlags;
    rec.draw.backgroundColor = draw.backgroundColor;
    rec.draw.view = draw.view;
    rec.draw.projection = draw.projection;
    rec.draw.time = draw.time;
    // In a reused record the old elements survive the resize, so the loop below has to overwrite
    // each field or values from an earlier draw would show through.
    rec.items.resize(draw.items.size());
    rec.objects.resize(draw.items.size());
    for (std::size_t i = 0; i < draw.items.size(); ++i) {
        const ItemPacket& item = draw.items[i];
        DrawItemRecord& r = rec.items[i];
        r.kind = item.kind;
        r.object.assign(item.object);
        r.mesh = item.mesh.id;
        r.texture = item.texture.id;
        // The last material with a lookup texture wins: ids 0, 7, 0 give 7, and 5, 7 also give 7.
        // With none it stays 0.
        r.lookup = 0;
        for (const MaterialPacket& m : draw.MaterialsOf(item))
            if (const ResourceId lookup = m.texture(TextureUnit::Lookup).id) r.lookup = lookup;
        r.sortingOrder = item.sortingOrder;
        r.particleCount = static_cast<int>(item.particles.size());
        if (item.ui) {
            // Copied by value because the packet's pointer is cleared below; the texture reference
            // is then dropped so that the record doesn't hold it.
            r.ui = *item.ui;
            r.ui.texture.Reset();
        } else {
            r.ui = {};
        }
        // Copy the whole packet first, then blank what refers to outside data. The mesh keeps its
        // id, version and bounds.
        r.packet = item;
        r.packet.object = {};
        r.packet.mesh = {item.mesh.id, item.mesh.version, item.mesh.bounds, {}, {}, {}, {}};
        r.packet.particles = {};
        r.packet.ui = nullptr;
        Strip(r.packet.texture);
        rec.objects[i].assign(r.object);
    }
    rec.materials.resize(draw.materials.size());
    for (std::size_t i = 0; i < draw.materials.size(); ++i) {
        MaterialPacket& r = rec.materials[i];
        r = draw.materials[i];
        r.materialName = {};
        r.shaderName = {};
        for (auto& t : r.textures) Strip(t);
    }
    // Has to come before the move below, which takes the name out of rec. The count also outlasts
    // the record when that is dropped from the list.
    ++drawsByCamera_[rec.camera];
    records_.push_back(std::move(rec));
    while (records_.size() > kMaxRecords) records_.pop_front();
    ++drawCount;

    const bool fills = draw.clearFlags == CameraClearFlags::SolidColor || draw.clearFlags == CameraClearFlags::Skybox;
    // The draw is already recorded here; what follows concerns the background alone, so other
    // clear modes and empty rectangles leave the pixels as they were.
    if (!fills || draw.pixelRect.width <= 0 || draw.pixelRect.height <= 0) return;
    // The converted colour is kept with its source and recomputed when the background differs from
    // the last one.
    if (!(draw.backgroundColor == lastBackground_)) {
        lastBackground_ = draw.backgroundColor;
        lastBackground32_ = Color32::From(draw.backgroundColor);
    }
    const Color32 bg = lastBackground32_;
    // Rows are filled straight into the target's buffer without clipping, so pixelRect must lie
    // inside the target. With a width of 100, row 2 from x 10 starts at index 210.
    if (draw.targetPixels) {
        auto& px = *draw.targetPixels;
        const int w = draw.targetWidth;
        const RectInt& r = draw.pixelRect;
        for (int y = r.y; y < r.yMax(); ++y)
            std::fill_n(px.begin() + static_cast<std::ptrdiff_t>(y) * w + r.x, r.width, bg);
        return;
    }
    // The screen keeps rectangles; a rectangle drawn over an older one hides it, so the older goes.
    const RectInt& r = draw.pixelRect;
    // Only fills wholly inside the new one go. A new 100 by 100 fill at (0, 0) removes a 50 by 50
    // one at (10, 10), but keeps a 100 by 100 one at (50, 50), which reaches 150. Repeated
    // full-screen clears therefore don't grow the list.
    std::erase_if(screen_, [&](const ScreenFill& f) {
        return f.rect.x >= r.x && f.rect.y >= r.y && f.rect.xMax() <= r.xMax() && f.rect.yMax() <= r.yMax();
    });
    screen_.push_back({r, bg});
}

bool RecordingRenderBackend::ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) {
    // Opaque black is the answer for screen pixels that no fill covers.
    out.assign(static_cast<std::size_t>(rect.width) * rect.height, Color32{0, 0, 0, 255});
    if (source) {
        // Copied row by row, since the source's rows may be wider than the rectangle. The
        // rectangle must lie within the source.
        const auto& px = source->colorBuffer();
        const int w = source->width();
        for (int y = 0; y < rect.height; ++y)
            std::copy_n(px.begin() + static_cast<std::ptrdiff_t>(rect.y + y) * w + rect.x, rect.width,
                        out.begin() + static_cast<std::ptrdiff_t>(y) * rect.width);
        return true;
    }
    // Partly covered fills are still in the list, so each pixel takes the newest fill containing
    // it by searching from the back.
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
            for (auto it = screen_.rbegin(); it != screen_.rend(); ++it)
                if (it->rect.Contains(rect.x + x, rect.y + y)) {
                    out[static_cast<std::size_t>(y) * rect.width + x] = it->color;
                    break;
                }
    return true;
}

void RecordingRenderBackend::Reset() {
    records_.clear();
    screen_.clear();
    drawsByCamera_.clear();
    drawCount = 0;
    textureUploads = 0;
    resources_.clear();
    framesBegun = framesEnded = 0;
    inFrame = false;
}

void RecordingRenderBackend::BeginFrame(const FrameInfo&) {
    ++framesBegun;
    inFrame = true;
}

void RecordingRenderBackend::EndFrame() {
    ++framesEnded;
    inFrame = false;
}

// Stamps the entry with the current frame and drops the oldest beyond the cap.
void RecordingRenderBackend::Note(ResourceOp op, ResourceKind kind, ResourceId id, const std::string& name) {
    resources_.push_back({Time::frameCount, op, kind, id, name});
    while (resources_.size() > kMaxResourceRecords) resources_.pop_front();
}

void RecordingRenderBackend::MeshCreated(const Mesh& m) { Note(ResourceOp::Created, ResourceKind::Mesh, m.InstanceId(), m.name); }
void RecordingRenderBackend::MeshChanged(const Mesh& m) { Note(ResourceOp::Changed, ResourceKind::Mesh, m.InstanceId(), m.name); }
void RecordingRenderBackend::MeshDestroyed(ResourceId id) { Note(ResourceOp::Destroyed, ResourceKind::Mesh, id, ""); }
void RecordingRenderBackend::TextureCreated(const Texture& t) {
    // Counts creations and changes alike, and unlike the resource list is not trimmed.
    ++textureUploads;
    Note(ResourceOp::Created, ResourceKind::Texture, t.InstanceId(), t.name);
}
void RecordingRenderBackend::TextureChanged(const Texture& t) {
    ++textureUploads;
    Note(ResourceOp::Changed, ResourceKind::Texture, t.InstanceId(), t.name);
}
void RecordingRenderBackend::TextureDestroyed(ResourceId id) { Note(ResourceOp::Destroyed, ResourceKind::Texture, id, ""); }
void RecordingRenderBackend::RenderTextureCreated(RenderTexture& t) {
    Note(ResourceOp::Created, ResourceKind::RenderTexture, t.InstanceId(), t.name);
}
void RecordingRenderBackend::RenderTextureReleased(RenderTexture& t) {
    Note(ResourceOp::Released, ResourceKind::RenderTexture, t.InstanceId(), t.name);
}
void RecordingRenderBackend::RenderTextureDestroyed(ResourceId id) {
    Note(ResourceOp::Destroyed, ResourceKind::RenderTexture, id, "");
}
void RecordingRenderBackend::ShaderCreated(const Shader& s) { Note(ResourceOp::Created, ResourceKind::Shader, s.InstanceId(), s.name); }
void RecordingRenderBackend::ShaderChanged(const Shader& s) { Note(ResourceOp::Changed, ResourceKind::Shader, s.InstanceId(), s.name); }
void RecordingRenderBackend::ShaderDestroyed(ResourceId id) { Note(ResourceOp::Destroyed, ResourceKind::Shader, id, ""); }

// Counts entries still in the capped list, so in a long run older events may no longer be
// included.
int RecordingRenderBackend::CountOf(ResourceOp op, ResourceId id) const {
    int n = 0;
    for (const auto& r : resources_)
        if (r.op == op && r.id == id) ++n;
    return n;
}

std::vector<DrawKind> DrawRecord::Kinds() const {
    std::vector<DrawKind> out;
    for (const auto& i : items) out.push_back(i.kind);
    return out;
}

int RecordingRenderBackend::DrawsOf(const std::string& cameraName) const {
    // Looking up with find keeps a query for an unknown camera from adding an entry.
    auto it = drawsByCamera_.find(cameraName);
    return it == drawsByCamera_.end() ? 0 : it->second;
}

// The frame is that of the newest record, not the current one: records from frames 7, 8, 8 give
// the last two, oldest first. The pointers lead into records_, so don't keep them across further
// draws or Reset.
std::vector<const DrawRecord*> RecordingRenderBackend::LastFrame() const {
    std::vector<const DrawRecord*> out;
    if (records_.empty()) return out;
    const int frame = records_.back().frame;
    for (const auto& r : records_)
        if (r.frame == frame) out.push_back(&r);
    return out;
}

// Searches from the newest back; null when no kept record has that camera, even if DrawsOf still
// counts its earlier draws.
const DrawRecord* RecordingRenderBackend::LastOf(const std::string& cameraName) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (it->camera == cameraName) return &*it;
    return nullptr;
}

}  // namespace arbook
