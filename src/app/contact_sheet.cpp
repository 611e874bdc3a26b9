/*
 * Composes one captioned PNG out of many pictures. The pictures are decoded and scaled to a common
 * width before the layout starts, because the tallest thumbnail sets the height of the cells. The
 * sheet is then filled cell by cell: the thumbnail, then its caption, blended in from the text
 * layout's glyph atlas. Pixel rows count from the bottom throughout. The output is opened after
 * the whole sheet is composed, so a picture that fails to decode leaves an older sheet untouched.
 */
#include "app/contact_sheet.h"

#include <algorithm>
#include <fstream>

#include "platform/render/color32.h"
#include "platform/render/gl/text_layout.h"
#include "platform/render/png_codec.h"

namespace arbook::app {

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<Color32> px;  // rows from the bottom
};

// Box-filtered down to `w` x `h`.
Image Scale(const Image& src, int w, int h) {
    Image out{w, h, std::vector<Color32>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The target pixel averages source columns x0 up to but not including x1. From 1280 to
            // 480 wide, x = 0 takes columns 0-1 and x = 1 takes 2-4. When enlarging, both ends can
            // fall on the same column; the max keeps one column in the box, so n below is not
            // zero.
            const int x0 = x * src.w / w, x1 = std::max(x0 + 1, (x + 1) * src.w / w);
            const int y0 = y * src.h / h, y1 = std::max(y0 + 1, (y + 1) * src.h / h);
            unsigned r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const Color32 c = src.px[static_cast<std::size_t>(sy) * src.w + sx];
                    r += c.r, g += c.g, b += c.b, ++n;
                }
            // The source's transparency is dropped: thumbnails come out opaque.
            out.px[static_cast<std::size_t>(y) * w + x] = {static_cast<std::uint8_t>(r / n),
                                                            static_cast<std::uint8_t>(g / n),
                                                            static_cast<std::uint8_t>(b / n), 255};
        }
    return out;
}

}  // namespace

bool WriteContactSheet(const std::vector<SheetEntry>& entries, const std::filesystem::path& out, std::string& error,
                       int thumbWidth, int columns) {
    if (entries.empty()) {
        error = "no pictures for the contact sheet";
        return false;
    }
    gl::TextLayout text;
    if (!text.Open(gl::TextLayout::DefaultFontPath(), error)) return false;
    std::vector<Image> thumbs;
    int thumbHeight = 0;
    for (const auto& e : entries) {
        std::ifstream f(e.picture, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        Image img;
        std::string why;
        if (!png::Decode(bytes, 8192, img.w, img.h, img.px, why)) {
            error = e.picture.string() + ": " + why;
            return false;
        }
        // Keeps the proportions: 1280 x 720 at width 480 becomes 270 high. A very flat picture
        // still gets one row.
        const int h = std::max(1, img.h * thumbWidth / img.w);
        thumbHeight = std::max(thumbHeight, h);
        thumbs.push_back(Scale(img, thumbWidth, h));
    }
    const int pad = 16, captionHeight = 56, fontSize = 20;
    // No more columns than pictures, so a short list leaves no empty cells at the right, and at
    // least one, since the counts below divide by it. Five pictures in three columns need (5 + 2)
    // / 3 = 2 rows.
    columns = std::max(1, std::min(columns, static_cast<int>(entries.size())));
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    // A cell carries one pad; the sheet adds one more for the opposite edge. Three columns of 480
    // make 3 * 496 + 16 = 1504 pixels.
    const int cellW = thumbWidth + pad, cellH = thumbHeight + captionHeight + pad;
    Image sheet{columns * cellW + pad, rows * cellH + pad, {}};
    sheet.px.assign(static_cast<std::size_t>(sheet.w) * sheet.h, Color32{250, 248, 240, 255});
    for (std::size_t i = 0; i < thumbs.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const int left = pad + col * cellW;
        // With 270-high thumbnails in two rows the sheet is 700 high: row 0 has its top at 684,
        // row 1 at 342. The lower captions then end at 342 - 270 - 56 = 16, exactly the bottom
        // pad.
        const int top = sheet.h - pad - row * cellH;  // rows go up: the first row is at the top
        const Image& t = thumbs[i];
        // Hung from the cell's top edge, so a thumbnail shorter than the tallest leaves its gap
        // below.
        for (int y = 0; y < t.h; ++y)
            for (int x = 0; x < t.w; ++x)
                sheet.px[static_cast<std::size_t>(top - t.h + y) * sheet.w + left + x] = t.px[static_cast<std::size_t>(y) * t.w + x];
        // The caption in the band under the picture, wrapped to its width.
        std::vector<gl::GlyphQuad> glyphs;
        // Measured from thumbHeight, not from this thumbnail's own height, so the captions of a
        // row line up. The 4 taken off the height leaves a small gap under the picture.
        const Rect band{static_cast<float>(left), static_cast<float>(top - thumbHeight - captionHeight),
                        static_cast<float>(thumbWidth), static_cast<float>(captionHeight - 4)};
        text.Layout(entries[i].caption, fontSize, band, UiTextAnchor::UpperLeft, glyphs);
        const auto& atlas = text.atlas();
        const int as = gl::TextLayout::kAtlasSize;
        for (const auto& g : glyphs) {
            const int gx0 = static_cast<int>(g.x0), gy0 = static_cast<int>(g.y0);
            const int gw = static_cast<int>(g.x1 - g.x0), gh = static_cast<int>(g.y1 - g.y0);
            // Back from texture coordinates to whole texels. The half rounds to the nearest one;
            // plain truncation could land a texel short when the float product falls just under a
            // whole number.
            const int ax = static_cast<int>(g.u0 * as + 0.5f), ay = static_cast<int>(g.v0 * as + 0.5f);
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x) {
                    const int sx = gx0 + x, sy = gy0 + y;
                    // A glyph reaching over the sheet's edge is cut off here; without the test it
                    // would write outside the pixel buffer.
                    if (sx < 0 || sy < 0 || sx >= sheet.w || sy >= sheet.h) continue;
                    const unsigned a = atlas[static_cast<std::size_t>(ay + y) * as + ax + x].a;
                    Color32& d = sheet.px[static_cast<std::size_t>(sy) * sheet.w + sx];
                    // The atlas alpha is the ink's share: 0 keeps the paper, 255 gives full ink.
                    // At 128, paper 250 and ink 30 mix to 139.
                    auto mix = [a](std::uint8_t dst, unsigned ink) {
                        return static_cast<std::uint8_t>((dst * (255 - a) + ink * a) / 255);
                    };
                    d = {mix(d.r, 30), mix(d.g, 30), mix(d.b, 40), 255};
                }
        }
    }
    auto bytes = png::Encode(sheet.w, sheet.h, sheet.px);
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through write(), so this one test covers the open
    // too.
    if (!f) {
        error = "cannot write " + out.string();
        return false;
    }
    return true;
}

}  // namespace arbook::app
