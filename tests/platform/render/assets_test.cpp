// Rendering assets named by scene data: materials, textures, sprites, render textures, meshes.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/scene_data.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "render_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class AssetsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The content folder is a setting shared by the whole program. Each test points it at its
        // own temporary folder, and TearDown has to put the real one back for the tests that
        // follow.
        Paths::SetContent(content.path());
        for (const char* d : {"images", "materials", "rendertextures", "meshes"})
            std::filesystem::create_directories(content.path() / d);
        // The image is made by the engine itself and saved as a real PNG, so loading it goes
        // through the decoder. The material test reads back its width and this one pixel.
        auto tex = Texture2D::New(4, 2);
        tex->SetPixel(0, 0, Color::Green());
        auto png = tex->EncodeToPNG();
        std::ofstream(content.path() / "images/page.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    void TearDown() override {
        Paths::SetContent(ARBOOK_CONTENT_DIR);
        RenderTest::TearDown();
    }
    // The stream closes at the end of the statement, so the text is on disk before anything loads
    // it. It does not create folders: rel must lie in one of those made in SetUp, or nothing is
    // written and no error shows.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(content.path() / rel) << text; }
    TempDir content;
};

TEST_F(AssetsTest, AMaterialFileWithItsTexture) {
    Write("materials/page.json", R"({"shader": "Unlit/Texture",
        "floats": {"_Alpha": 0.5}, "ints": {"_Mode": 2}, "colors": {"_Color": "#FF000080", "_Tint": [0, 1, 0]},
        "vectors": {"_Dir": [1, 2, 3, 4]}, "textures": {"_MainTex": "images/page"},
        "textureScales": {"_MainTex": [2, 1]}, "textureOffsets": {"_MainTex": [0.5, 0]}})");
    std::string error;
    // Assets are named without their extension, relative to the content folder. The same goes for
    // "images/page" inside the material file.
    auto m = AssetDatabase::Load<Material>("materials/page", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->shader->name, "Unlit/Texture");
    EXPECT_EQ(m->GetFloat("_Alpha"), 0.5f);
    EXPECT_EQ(m->GetInt("_Mode"), 2);
    EXPECT_NEAR(m->GetColor("_Color").a, 128 / 255.0f, 1e-6f);
    // A colour can be a hex string or a list. With three numbers the alpha is filled in as fully
    // opaque.
    EXPECT_EQ(m->GetColor("_Tint"), Color::Green());
    EXPECT_EQ(m->GetVector("_Dir"), Vec4(1, 2, 3, 4));
    EXPECT_EQ(m->mainTextureScale(), Vec2(2, 1));
    EXPECT_EQ(m->mainTextureOffset(), Vec2(0.5f, 0));
    auto tex = m->mainTexture().As<Texture2D>();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(tex->GetPixel32(0, 0), (Color32{0, 255, 0, 255}));
    // The same image as a 2D texture and as a sprite is one texture.
    EXPECT_TRUE(AssetDatabase::Load<Texture2D>("images/page") == tex);
    EXPECT_TRUE(AssetDatabase::Load<Sprite>("images/page")->texture == tex);
}

TEST_F(AssetsTest, BadAssetFilesAreRefusedWithTheReason) {
    struct Case {
        const char* file;
        const char* text;
        const char* reason;
    };
    // Each case has one mistake. In the first mesh, index 1 points past its only vertex, which has
    // index 0. The second gives two uv entries for one vertex. Each case also has its own file
    // name, so no load can be answered by an earlier one.
    const Case cases[] = {
        {"materials/a.json", R"({"shader": "No/Such"})", "shader \"No/Such\" is not known"},
        {"materials/b.json", R"({"floats": {"_A": "x"}})", "\"floats\" / \"_A\": expected a number"},
        {"materials/c.json", R"({"colours": {}})", "unknown key \"colours\""},
        {"materials/d.json", R"({"textures": {"_MainTex": "images/missing"}})", "images/missing.png"},
        {"materials/e.json", R"({"colors": {"_C": "#12"}})", "expected a colour"},
        {"meshes/a.json", R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, 1]})", "whole triples of valid"},
        {"meshes/b.json", R"({"vertices": [[0, 0, 0]], "uv": [[0, 0], [1, 1]]})", "one entry per vertex"},
        {"rendertextures/a.json", R"({"width": 0, "height": 4})", "needs \"width\""},
    };
    for (const auto& c : cases) {
        Write(c.file, c.text);
        // Cuts off the five characters of ".json", as "materials/a.json" is loaded as
        // "materials/a".
        std::string path = std::string(c.file).substr(0, std::string(c.file).size() - 5);
        std::string error;
        // The folder decides the type to load. Whatever is neither a material nor a mesh is loaded
        // as a render texture, so a case for another folder needs its own branch.
        bool loaded = path.starts_with("materials") ? static_cast<bool>(AssetDatabase::Load<Material>(path, &error))
                      : path.starts_with("meshes")  ? static_cast<bool>(AssetDatabase::Load<Mesh>(path, &error))
                                                    : static_cast<bool>(AssetDatabase::Load<RenderTexture>(path, &error));
        EXPECT_FALSE(loaded) << c.file;
        // Only a part of the message has to match, so the text around the reason is free to
        // change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    }
    std::string error;
    // A path that climbs out of the content folder is refused for that reason, and not reported as
    // a missing file.
    EXPECT_FALSE(AssetDatabase::Load<Texture2D>("../outside", &error));
    EXPECT_NE(error.find("inside the content folder"), std::string::npos);
}

TEST_F(AssetsTest, SceneDataNamesRenderingAssets) {
    Write("materials/red.json", R"({"shader": "Unlit/Color", "colors": {"_Color": [1, 0, 0, 1]}})");
    Write("rendertextures/eye.json", R"({"width": 256, "height": 128, "depth": 24})");
    Write("meshes/tri.json", R"({"vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 2],
                                "uv2": [[0, 0], [0, 1], [1, 0]]})");
    Engine::Get().RegisterSceneText("Assets", R"({"format": 1, "scene": "Assets", "objects": [
        {"id": "cam", "name": "cam", "components": [{"type": "Camera", "fields": {
            "targetTexture": {"asset": "rendertextures/eye"}, "rect": [0, 0, 0.5, 1], "clearFlags": "SolidColor",
            "cullingMask": 1, "fieldOfView": 40}}]},
        {"id": "q", "name": "quad", "position": [0, 0, 5], "components": [
            {"type": "MeshFilter", "fields": {"mesh": {"asset": "primitives/Quad"}}},
            {"type": "MeshRenderer", "fields": {"materials": [{"asset": "materials/red"}],
                                                "shadowCastingMode": "Off", "receiveShadows": false}}]},
        {"id": "t", "name": "tri", "position": [0, 0, 5], "components": [
            {"type": "MeshFilter", "fields": {"mesh": {"asset": "meshes/tri"}}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Assets"));
    auto cam = GameObject::Find("cam")->GetComponent<Camera>();
    EXPECT_EQ(cam->targetTexture->width(), 256);
    EXPECT_EQ(cam->targetTexture->depth(), 24);
    // The camera's rect covers half the width of its target, so 256 * 0.5 = 128 pixels.
    EXPECT_EQ(cam->pixelWidth(), 128);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    auto r = GameObject::Find("quad")->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->sharedMaterial()->color(), Color::Red());
    EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_FALSE(r->receiveShadows);
    // "uv2" in the file is channel 1 here, since channels count from 0. It holds one entry for
    // each of the three vertices.
    EXPECT_EQ(GameObject::Find("tri")->GetComponent<MeshFilter>()->sharedMesh->GetUVs(1).size(), 3u);
    Frames(1);
    // The frame has to run first, as the backend records what a camera drew only when it renders.
    // The assert guards the pointer used on the next line.
    ASSERT_NE(Backend().LastOf("cam"), nullptr);
    // The triangle stands at the same place as the quad but has a mesh filter and no renderer, so
    // it is not drawn.
    EXPECT_EQ(Backend().LastOf("cam")->objects, (std::vector<std::string>{"quad"}));
    // The dump writes the assets back by path.
    auto dumped = SceneData::DumpComponent(*r);
    EXPECT_EQ(dumped["materials"][0]["asset"], "materials/red");
}

}  // namespace

namespace {

TEST_F(AssetsTest, APrimitiveCopiesWithItsBuiltInMeshAndMaterial) {
    auto quad = CreatePrimitive(PrimitiveType::Quad, "tile");
    auto copy = Engine::Get().Instantiate(*quad);
    ASSERT_TRUE(copy);
    // The copy must point to the same built-in mesh and material, not to duplicates of them; ==
    // compares which asset is meant and not its content.
    EXPECT_TRUE(copy->GetComponent<MeshFilter>()->sharedMesh == Mesh::Primitive(PrimitiveType::Quad));
    EXPECT_TRUE(copy->GetComponent<MeshRenderer>()->sharedMaterial() == Material::Default());
}

}  // namespace
