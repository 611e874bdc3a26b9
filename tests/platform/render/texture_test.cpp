// 2D textures, PNG encoding and meshes.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>

#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using TextureTest = RenderTest;

// Decode with libpng directly, top row first as the file stores it.
std::vector<Color32> DecodeTopFirst(const std::vector<std::uint8_t>& bytes, int& w, int& h) {
    png_image image;
    // libpng's simplified reader needs a zeroed control structure with the version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // An empty result leaves w and h untouched; the caller notices it by the pixel count.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    // Set between the two read calls, this makes libpng convert whatever the file holds to 8-bit
    // RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<Color32> px(image.width * image.height);
    // The pixels are written straight into the Color32 array, which relies on that type being four
    // bytes in r, g, b, a order. A row stride of 0 means tightly packed rows, top row first.
    png_image_finish_read(&image, nullptr, px.data(), 0, nullptr);
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return px;
}

TEST_F(TextureTest, PngBytesDecodeBackToTheSamePixels) {
    auto tex = Texture2D::New(5, 3);
    // The divisors keep the channels within 0 to 1, with alpha running from 0 at (0, 0) to (4 + 2)
    // / 6 = 1 at the last pixel. The transparent pixel still has blue in it, so colour under zero
    // alpha must survive the trip.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            tex->SetPixel(x, y, {x / 4.0f, y / 2.0f, 0.2f, (x + y) / 6.0f});  // alpha varies too
    auto png = tex->EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);

    // Starts at a different size, so loading has to resize the texture as well as fill it.
    auto back = Texture2D::New(1, 1);
    ASSERT_TRUE(back->LoadImage(png));
    EXPECT_EQ(back->width(), 5);
    EXPECT_EQ(back->height(), 3);
    EXPECT_EQ(back->GetPixels32(), tex->GetPixels32());

    // Pixel (0, 0) is the bottom-left: the file's last row.
    int w = 0, h = 0;
    // Decoding with a second reader checks the row order by itself: an encoder and a loader that
    // flipped rows in the same wrong way would still pass the round trip above.
    auto topFirst = DecodeTopFirst(png, w, h);
    ASSERT_EQ(topFirst.size(), 15u);
    // Index 10 is the first pixel of the third and last row in the file.
    EXPECT_EQ(topFirst[2 * 5 + 0], tex->GetPixel32(0, 0));
    EXPECT_EQ(topFirst[0], tex->GetPixel32(0, 2));
}

TEST_F(TextureTest, BadInputLeavesTheTextureAsItWas) {
    auto tex = Texture2D::New(2, 2);
    // One marked pixel in an otherwise clear texture shows whether a refused load has touched the
    // contents.
    tex->SetPixel(1, 1, Color::Red());
    std::string error;
    EXPECT_FALSE(tex->LoadImage({'n', 'o', 't', ' ', 'p', 'n', 'g'}, &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos);
    EXPECT_FALSE(tex->LoadImage({}, &error));
    EXPECT_EQ(tex->width(), 2);
    EXPECT_EQ(tex->GetPixel32(1, 1), (Color32{255, 0, 0, 255}));

    // A truncated file is refused too.
    auto png = tex->EncodeToPNG();
    // Half the file still begins with a valid signature, so the loader has to notice the missing
    // data later, while decoding.
    png.resize(png.size() / 2);
    EXPECT_FALSE(tex->LoadImage(png, &error));

    // Three colours for four pixels: a list of the wrong length is refused with an error.
    EXPECT_FALSE(tex->SetPixels(std::vector<Color>(3)));
    EXPECT_EQ(Log::Count(LogLevel::Error, "SetPixels", true), 1);
    // Reads outside clamp to the edge; writes outside are ignored.
    EXPECT_EQ(tex->GetPixel32(9, 9), (Color32{255, 0, 0, 255}));
    tex->SetPixel(-1, 0, Color::Blue());
    // Had the write been clamped as reads are, this pixel would now be blue.
    EXPECT_EQ(tex->GetPixel32(0, 0), (Color32{0, 0, 0, 0}));
}

TEST_F(TextureTest, MeshChannelsAreCheckedAgainstTheVertices) {
    auto mesh = Mesh::New();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}});
    // The box runs from (0, 0, 0) to (1, 1, 2), and its centre is halfway along each axis.
    EXPECT_EQ(mesh->bounds().center, Vec3(0.5f, 0.5f, 1));
    const std::vector<Vec2> uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int ch = 0; ch < Mesh::kUvChannels; ++ch) EXPECT_TRUE(mesh->SetUVs(ch, uvs));
    EXPECT_EQ(mesh->GetUVs(3), uvs);
    EXPECT_FALSE(mesh->SetUVs(1, {{0, 0}}));
    // Channels are numbered 0 to 3, so 4 is the first one out of range.
    EXPECT_FALSE(mesh->SetUVs(4, uvs));
    EXPECT_EQ(mesh->GetUVs(1), uvs);  // unchanged

    EXPECT_TRUE(mesh->SetTriangles({0, 2, 1, 2, 3, 1}));
    // Two indices do not make a triangle, and in the next line index 4 lies past the last of four
    // vertices. Both calls must leave the six indices set above in place.
    EXPECT_FALSE(mesh->SetTriangles({0, 1}));
    EXPECT_FALSE(mesh->SetTriangles({0, 1, 4}));
    EXPECT_EQ(mesh->triangles().size(), 6u);

    // Fewer vertices drop channels and triangles that no longer fit.
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(mesh->GetUVs(0).empty());
    // With three vertices left, index 3 is out of range. The whole list goes, even the first
    // triangle, which would still fit.
    EXPECT_TRUE(mesh->triangles().empty());
}

TEST_F(TextureTest, PrimitivesAndTheFiltersOwnMeshCopy) {
    auto quad = Mesh::Primitive(PrimitiveType::Quad);
    EXPECT_EQ(quad->vertexCount(), 4);
    EXPECT_EQ(quad->triangles().size(), 6u);
    EXPECT_EQ(quad->bounds().size(), Vec3(1, 1, 0));
    // The front faces the -z side (a camera looking along +z sees it).
    auto copy = Mesh::New(*quad);
    copy->RecalculateNormals();
    EXPECT_EQ(copy->normals()[0], Vec3(0, 0, -1));
    // Four vertices for each of the six faces, so that corners are not shared between faces with
    // different normals.
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Cube)->vertexCount(), 24);
    EXPECT_NEAR(Mesh::Primitive(PrimitiveType::Sphere)->bounds().size().y, 1.0f, 1e-5f);

    auto a = CreatePrimitive(PrimitiveType::Quad, "a");
    auto b = CreatePrimitive(PrimitiveType::Quad, "b");
    // mesh() gives this filter a copy of its own and returns the same one on later calls. Writing
    // to it must not reach the other quad or the shared primitive, which the last two checks
    // confirm.
    auto own = a->GetComponent<MeshFilter>()->mesh();
    own->SetUVs(0, {{1, 1}, {1, 1}, {1, 1}, {1, 1}});
    EXPECT_TRUE(a->GetComponent<MeshFilter>()->mesh() == own);
    EXPECT_EQ(b->GetComponent<MeshFilter>()->sharedMesh->uv()[0], Vec2(0, 0));
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Quad)->uv()[0], Vec2(0, 0));
}

}  // namespace
