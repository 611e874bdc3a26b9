// Materials, shaders and renderers' own material copies.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "render_fixture.h"

using namespace arbook;
using namespace arbook::testing;
using Strings = std::vector<std::string>;

namespace {

using MaterialTest = RenderTest;

// A getter looks for a value set on the material, then for the shader's default, and gives 0 for a
// float known to neither. Setting a name the shader doesn't declare is allowed and makes
// HasProperty true from then on.
TEST_F(MaterialTest, PropertiesReadTheShaderDefaultsUntilSet) {
    auto shader = Shader::Register("Test/Lit", {{"_Color", ShaderPropertyType::Color, {1, 1, 1, 1}},
                                                {"_MainTex", ShaderPropertyType::Texture, {}},
                                                {"_Mask", ShaderPropertyType::Texture, {}},
                                                {"_Speed", ShaderPropertyType::Float, {2, 0, 0, 0}}});
    auto m = Material::New(shader);
    EXPECT_EQ(m->GetColor("_Color"), Color::White());
    EXPECT_EQ(m->GetFloat("_Speed"), 2);
    EXPECT_EQ(m->GetFloat("_Unknown"), 0);
    EXPECT_TRUE(m->HasProperty("_Mask"));
    EXPECT_FALSE(m->HasProperty("_Alpha"));

    m->SetFloat("_Alpha", 0.25f);
    m->SetInt("_SingleColor", 1);
    m->SetVector("_ParentRotation", {0, 1, 0, 0});
    m->SetColor(Color::Red());
    EXPECT_TRUE(m->HasProperty("_Alpha"));
    EXPECT_EQ(m->GetFloat("_Alpha"), 0.25f);
    EXPECT_EQ(m->GetInt("_SingleColor"), 1);
    // An integer can be read back as a float, so a caller need not know which setter was used.
    EXPECT_EQ(m->GetFloat("_SingleColor"), 1.0f);
    EXPECT_EQ(m->GetVector("_ParentRotation"), Vec4(0, 1, 0, 0));
    EXPECT_EQ(m->color(), Color::Red());

    // Texture names: the shader's first, in its order, then others set on the material.
    auto tex = Texture2D::New(2, 2);
    m->SetTexture("_Extra", tex);
    m->SetMainTexture(tex);
    // _Mask is listed although it holds no texture, because the shader declares it. _Extra comes
    // last although it was set before the main texture.
    EXPECT_EQ(m->GetTexturePropertyNames(), (Strings{"_MainTex", "_Mask", "_Extra"}));
    EXPECT_TRUE(m->mainTexture() == tex);
    EXPECT_TRUE(m->GetTexture("_Mask") == nullptr);
    m->SetMainTextureOffset({0.5f, 0});
    // _Main and _MainTex are separate names: scaling _Main to (1, 3) leaves the main texture's
    // scale at its default of (1, 1).
    m->SetTextureScale("_Main", {1, 3});
    EXPECT_EQ(m->mainTextureOffset(), Vec2(0.5f, 0));
    EXPECT_EQ(m->mainTextureScale(), Vec2(1, 1));
    EXPECT_EQ(m->GetTextureScale("_Main"), Vec2(1, 3));
}

// The copy is compared while still untouched, then changed, and the original is read again to show
// that the two hold separate values.
TEST_F(MaterialTest, ACopyHasEveryValueAndChangesAlone) {
    auto original = Material::New(Shader::Find("Unlit/Texture"));
    original->name = "screen";
    auto tex = Texture2D::New(1, 1);
    original->SetMainTexture(tex);
    original->SetFloat("_Alpha", 0.5f);
    original->SetMainTextureScale({2, 2});
    auto copy = Material::New(*original);
    EXPECT_EQ(copy->name, "screen");
    EXPECT_TRUE(copy->shader == original->shader);
    EXPECT_TRUE(copy->mainTexture() == tex);  // textures are shared, not duplicated
    EXPECT_EQ(copy->GetFloat("_Alpha"), 0.5f);
    EXPECT_EQ(copy->mainTextureScale(), Vec2(2, 2));
    copy->SetFloat("_Alpha", 1);
    // An empty reference clears the texture on the copy alone.
    copy->SetMainTexture({});
    EXPECT_EQ(original->GetFloat("_Alpha"), 0.5f);
    EXPECT_TRUE(original->mainTexture() == tex);
}

// Reading material() has a side effect: the first call copies the shared material and puts the
// copy in the renderer's shared slot too. Code that only wants to look, or wants a change to reach
// every user of the material, must go through sharedMaterial().
TEST_F(MaterialTest, RendererMaterialIsItsOwnCopyMadeOnce) {
    auto shared = Material::New(Shader::Find("Standard"));
    shared->name = "paint";
    auto a = CreatePrimitive(PrimitiveType::Quad, "a")->GetComponent<MeshRenderer>();
    auto b = CreatePrimitive(PrimitiveType::Quad, "b")->GetComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    auto own = a->material();
    EXPECT_FALSE(own == shared);
    EXPECT_EQ(own->name, "paint (Instance)");
    EXPECT_TRUE(a->material() == own);  // made once
    EXPECT_TRUE(a->sharedMaterial() == own);
    own->SetColor(Color::Red());
    // White is the colour the shared material had before; tinting a's copy changes neither it nor
    // what b draws with.
    EXPECT_EQ(shared->color(), Color::White());
    EXPECT_TRUE(b->sharedMaterial() == shared);

    // Assigning a shared material again: the next own copy is made from it.
    a->SetSharedMaterial(shared);
    // Assigning the shared material discarded the earlier copy, so this call makes a new one,
    // without the red tint.
    EXPECT_FALSE(a->material() == own);
    // SetMaterial takes the given material as the own one, uncopied.
    auto given = Material::New(Shader::Find("Unlit/Color"));
    a->SetMaterial(given);
    EXPECT_TRUE(a->material() == given);

    // A renderer with no material gets a copy of the default one.
    auto bare = GameObject::Create("bare")->AddComponent<MeshRenderer>();
    EXPECT_EQ(bare->material()->shader->name, "Standard");
}

// A shader name is also a path below the content folder's shaders directory, so Effects/Glow is
// read from shaders/Effects/Glow.json. Content points at a temporary folder holding just the two
// files written here.
TEST_F(MaterialTest, ShadersComeFromTheRegistryAndContentFiles) {
    TempDir content;
    Paths::SetContent(content.path());
    std::filesystem::create_directories(content.path() / "shaders/Effects");
    std::ofstream(content.path() / "shaders/Effects/Glow.json")
        << R"({"properties": {"_Color": {"type": "color", "default": [1, 0.5, 0]}, "_Main": {"type": "texture"},
                              "_Speed": {"type": "float", "default": 3}}})";
    // The type matrix is not one the loader accepts, so this file yields no shader and a logged
    // message naming the file and property.
    std::ofstream(content.path() / "shaders/Bad.json") << R"({"properties": {"_X": {"type": "matrix"}}})";

    // No file for this name exists in the temporary folder, so it has to come from the registry.
    EXPECT_TRUE(Shader::Find("Unlit/Transparent"));
    auto jet = Shader::Find("Effects/Glow");
    ASSERT_TRUE(jet);
    // A second lookup returns the same shader object, so materials made from either result share
    // it.
    EXPECT_TRUE(Shader::Find("Effects/Glow") == jet);
    auto m = Material::New(jet);
    // The file gives three numbers for the colour; the missing alpha is filled in as 1.
    EXPECT_EQ(m->GetColor("_Color"), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(m->GetFloat("_Speed"), 3);
    EXPECT_EQ(m->GetTexturePropertyNames(), (Strings{"_Main"}));

    EXPECT_FALSE(Shader::Find("No/Such"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Shader \"No/Such\" not found"), 1);
    EXPECT_FALSE(Shader::Find("Bad"));
    EXPECT_TRUE(Log::Contains("Bad.json: property \"_X\" needs \"type\""));
    EXPECT_FALSE(Shader::Find("../escape"));
    // The content path is set through a static call and outlives this test's objects, so it is
    // pointed back at the real content for whatever runs next.
    Paths::SetContent(ARBOOK_CONTENT_DIR);
}

}  // namespace
