#pragma once
// UI text through FreeType with the DejaVu Sans font (fonts-dejavu-core): UTF-8 text laid out in a
// rectangle (words wrapped at its width, "\n" breaks lines, aligned by the anchor) as glyph quads over a
// glyph atlas. The atlas is CPU pixels (white, coverage in alpha); the GL backend uploads it when it grows.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/color32.h"
#include "platform/render/rect.h"
#include "platform/render/render_backend.h"

namespace arbook::gl {

struct GlyphQuad {
    float x0, y0, x1, y1;  // target pixels, origin bottom-left
    float u0, v0, u1, v1;  // atlas coordinates (v from the bottom of the atlas)
};

class TextLayout {
public:
    static constexpr int kAtlasSize = 1024;
    // The font used when none is asked for.
    static const char* DefaultFontPath();

    ~TextLayout();
    // Opens the font; false with the reason (missing file, FreeType failure).
    bool Open(const std::string& fontPath, std::string& error);

    // Quads of `text` at `pixelSize` in `rect`, aligned by `anchor`. Characters the font lacks draw as its
    // missing-glyph box.
    void Layout(const std::string& text, int pixelSize, const Rect& rect, UiTextAnchor anchor,
                std::vector<GlyphQuad>& out);
    // Width in pixels of one line of text (no wrapping).
    float LineWidth(const std::string& text, int pixelSize);

    // The atlas: kAtlasSize squared RGBA, rows from the bottom; version() grows when glyphs were added.
    const std::vector<Color32>& atlas() const { return atlas_; }
    unsigned version() const { return version_; }

private:
    struct Glyph {
        int w = 0, h = 0, left = 0, top = 0;
        float advance = 0;
        int ax = 0, ay = 0;  // atlas position of the bitmap's top-left, rows from the top
    };
    const Glyph& GlyphOf(char32_t c, int pixelSize);
    bool SetSize(int pixelSize);

    void* library_ = nullptr;
    void* face_ = nullptr;
    int size_ = 0;
    std::map<std::pair<char32_t, int>, Glyph> glyphs_;
    std::vector<Color32> atlas_;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;  // shelf packing, rows from the top
    unsigned version_ = 0;
};

// UTF-8 to code points; bytes that are not UTF-8 become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace arbook::gl
