/*
 * Turns UTF-8 text into positioned glyph quads, using FreeType to render characters into one
 * shared atlas. Layout decodes the text, breaks it into lines by glyph advances, then places the
 * lines by the anchor. GlyphOf supplies each character from a cache keyed by character and pixel
 * size, rendering it on first use and raising version_ so that users of the atlas can tell it
 * changed. Open must succeed first. Positions have y pointing up, and atlas rows are stored bottom
 * first.
 */
#include "platform/render/gl/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace arbook::gl {

namespace {

FT_Face Face(void* f) { return static_cast<FT_Face>(f); }

}  // namespace

// Invalid input never fails: a bad byte becomes U+FFFD and decoding goes on. For the bytes C3 A9,
// the lead has one extra byte and keeps its low bits, 3; shifting by 6 and adding 0x29 gives
// U+00E9.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // Catches a byte that cannot start a sequence and a sequence cut off by the end of the
        // text, so the loop below stays inside the string.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + k]);
            if ((n >> 6) != 2) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        out.push_back(ok ? c : 0xFFFD);
        // After a broken sequence just one byte is skipped, so a valid character that follows the
        // bad lead byte is still decoded.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

const char* TextLayout::DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

TextLayout::~TextLayout() {
    // The face goes first: closing the library also destroys its faces, and the face handle would
    // then be dangling.
    if (face_) FT_Done_Face(Face(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool TextLayout::Open(const std::string& fontPath, std::string& error) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) {
        error = "FreeType does not start";
        return false;
    }
    // Stored before the font is opened, so the destructor closes the library even when the font
    // fails.
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, fontPath.c_str(), 0, &face)) {
        error = "cannot open the font \"" + fontPath + "\" (install fonts-dejavu-core)";
        return false;
    }
    face_ = face;
    // Texels are white with zero alpha; glyphs write coverage to alpha alone, so a colour
    // multiplied in tints them and edges do not darken.
    atlas_.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, Color32{255, 255, 255, 0});
    return true;
}

bool TextLayout::SetSize(int pixelSize) {
    if (size_ == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(Face(face_), 0, static_cast<FT_UInt>(pixelSize))) return false;
    size_ = pixelSize;
    return true;
}

// A cache hit returns without touching the face, whose current size may then differ from
// `pixelSize`. A glyph that fails to load is cached too and not tried again. Another call can
// empty the cache, so do not hold the returned reference across calls.
const TextLayout::Glyph& TextLayout::GlyphOf(char32_t c, int pixelSize) {
    auto key = std::make_pair(c, pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    if (SetSize(pixelSize) && !FT_Load_Char(Face(face_), c, FT_LOAD_RENDER)) {
        FT_GlyphSlot slot = Face(face_)->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.w = static_cast<int>(bm.width);
        g.h = static_cast<int>(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // FreeType gives advances in 64ths of a pixel: 640 means 10 pixels.
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        // Glyphs fill rows from left to right, and a new row starts below the tallest glyph of the
        // last. The extra texel keeps neighbours from bleeding in under filtering.
        if (penX_ + g.w + 1 > kAtlasSize) {
            penX_ = 0;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        if (penY_ + g.h + 1 > kAtlasSize) {
            // Full: start again (glyphs already laid out this frame keep their quads; rare with UI text).
            glyphs_.clear();
            std::fill(atlas_.begin(), atlas_.end(), Color32{255, 255, 255, 0});
            penX_ = penY_ = rowHeight_ = 0;
        }
        g.ax = penX_;
        g.ay = penY_;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                const std::uint8_t cov = bm.buffer[y * bm.pitch + x];
                // Atlas rows from the bottom: the bitmap's row y goes to kAtlasSize - 1 - (ay + y).
                atlas_[static_cast<std::size_t>(kAtlasSize - 1 - (g.ay + y)) * kAtlasSize + g.ax + x].a = cov;
            }
        penX_ += g.w + 1;
        rowHeight_ = std::max(rowHeight_, g.h);
        ++version_;
    }
    return glyphs_.emplace(key, g).first->second;
}

// The characters laid out: a tab is four spaces; other control characters but the line break draw
// nothing (the font's missing-glyph box would show).
static std::u32string LaidOutChars(const std::string& text) {
    std::u32string out;
    for (char32_t c : DecodeUtf8(text)) {
        if (c == U'\t')
            out.append(4, U' ');
        else if (c == U'\n' || (c >= 0x20 && c != 0x7f))
            out.push_back(c);
    }
    return out;
}

// Adds up advances without wrapping or kerning. Measuring also renders glyphs not yet cached, so
// it can change the atlas.
float TextLayout::LineWidth(const std::string& text, int pixelSize) {
    float w = 0;
    for (char32_t c : LaidOutChars(text)) w += GlyphOf(c, pixelSize).advance;
    return w;
}

void TextLayout::Layout(const std::string& text, int pixelSize, const Rect& rect, UiTextAnchor anchor,
                        std::vector<GlyphQuad>& out) {
    if (!face_ || text.empty()) return;
    pixelSize = std::clamp(pixelSize, 4, 256);
    const std::u32string chars = LaidOutChars(text);
    // Lines: break at "\n" and before a word that would pass the rectangle's right edge.
    struct Line {
        std::size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    std::size_t start = 0, lastSpace = std::u32string::npos;
    float width = 0, widthAtSpace = 0;
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (i == chars.size() || chars[i] == U'\n') {
            lines.push_back({start, i, width});
            start = i + 1;
            width = 0;
            lastSpace = std::u32string::npos;
            continue;
        }
        const float adv = GlyphOf(chars[i], pixelSize).advance;
        if (chars[i] == U' ') {
            lastSpace = i;
            widthAtSpace = width;
        }
        // With 10-pixel characters in a width of 50, "ab cdef" overflows at "e": the line "ab" is
        // stored with width 20, the space is dropped, and "cd" is measured again as 20 for the new
        // line. A word with no usable space before it is cut at the character. Requiring width > 0
        // leaves at least one character on a line however narrow the rectangle, and spaces may
        // hang past the edge.
        if (width + adv > rect.width && width > 0 && chars[i] != U' ') {
            if (lastSpace != std::u32string::npos && lastSpace > start) {
                lines.push_back({start, lastSpace, widthAtSpace});
                start = lastSpace + 1;
                width = 0;
                for (std::size_t k = start; k < i; ++k) width += GlyphOf(chars[k], pixelSize).advance;
            } else {
                lines.push_back({start, i, width});
                start = i;
                width = 0;
            }
            lastSpace = std::u32string::npos;
        }
        width += adv;
    }
    // Cached glyphs leave the face at whatever size was rendered last, so the size is set again
    // before its line metrics are read.
    SetSize(pixelSize);
    const FT_Size_Metrics& m = Face(face_)->size->metrics;
    const float ascender = static_cast<float>(m.ascender) / 64.0f;
    const float lineHeight = static_cast<float>(m.height) / 64.0f;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // Anchors count row by row from the top left: 5 is row 1, column 2, middle right. For a
    // rectangle from y 0 to 100 and a block 40 high, the block's top lies at 100, 70 or 40 for the
    // three rows.
    const int row = static_cast<int>(anchor) / 3, column = static_cast<int>(anchor) % 3;
    const float top = row == 0   ? rect.y + rect.height
                      : row == 1 ? rect.y + (rect.height + blockHeight) / 2
                                 : rect.y + blockHeight;
    const float inv = 1.0f / kAtlasSize;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - line.width) / 2 : rect.x + rect.width - line.width;
        x = std::round(x);
        // Baselines and line starts are rounded to whole pixels, which keeps the rendered glyphs
        // sharp.
        const float baseline = std::round(top - ascender - lineHeight * static_cast<float>(l));
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = GlyphOf(chars[i], pixelSize);
            if (g.w > 0 && g.h > 0) {
                GlyphQuad q;
                q.x0 = x + static_cast<float>(g.left);
                q.x1 = q.x0 + static_cast<float>(g.w);
                q.y1 = baseline + static_cast<float>(g.top);
                q.y0 = q.y1 - static_cast<float>(g.h);
                q.u0 = static_cast<float>(g.ax) * inv;
                q.u1 = static_cast<float>(g.ax + g.w) * inv;
                // ay counts from the atlas top while v grows from the bottom, hence the
                // subtraction; v1 is the glyph's upper edge and pairs with y1.
                q.v1 = static_cast<float>(kAtlasSize - g.ay) * inv;
                q.v0 = static_cast<float>(kAtlasSize - g.ay - g.h) * inv;
                out.push_back(q);
            }
            x += g.advance;
        }
    }
}

}  // namespace arbook::gl
