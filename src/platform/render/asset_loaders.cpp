/*
 * Turns content paths into textures, render textures, materials, meshes, sprites and shaders,
 * through one loader per asset type registered with AssetDatabase. A loader returns the finished
 * asset, or null with a message in error that names the file where one was read. JSON assets share
 * one reader and a few strict value parsers, so a malformed value fails the load instead of being
 * replaced by a default. Materials, sprites and the general texture loader call back into
 * AssetDatabase for the textures they need, so RegisterRenderAssetLoaders has to run before such
 * assets are loaded.
 */
#include "platform/render/asset_loaders.h"
#include "platform/core/json_lines.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/paths.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

namespace arbook {

namespace {

using json = nlohmann::json;

// Succeeds only for a document whose top level is an object, which lets callers use contains() and
// look up keys straight away. The file string is handed back as well, because callers put it in
// front of their own messages.
bool ReadJson(const std::string& path, json& doc, std::string& file, std::string& error) {
    std::string text;
    std::string rel = path.ends_with(".json") ? path : path + ".json";
    if (!ReadContentFile(rel, text, file, error)) return false;
    std::string why;
    if (!ParseJsonChecked(text, doc, why)) {
        error = file + ": " + why;
        return false;
    }
    if (!doc.is_object()) {
        error = file + ": not a JSON object";
        return false;
    }
    return true;
}

// Needs exactly n numbers. Elements are written as they are checked, so a failure part way leaves
// the earlier entries of out changed.
bool Floats(const json& v, int n, float* out) {
    if (!v.is_array() || static_cast<int>(v.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

bool ParseColor(const json& v, Color& c) {
    float f[4] = {0, 0, 0, 1};
    // The length is checked before anything is written, so trying four and then three is harmless:
    // [1, 0, 0] fails the first test, passes the second and keeps the preset alpha of 1.
    if (Floats(v, 4, f) || Floats(v, 3, f)) {
        c = {f[0], f[1], f[2], f[3]};
        return true;
    }
    if (!v.is_string()) return false;
    std::string s = v.get<std::string>();
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    // Alpha starts at 255 so that the six-digit form is opaque. "#FF8000" runs the loop for i = 0
    // to 2 and gives 255, 128, 0, 255, or about 1, 0.5, 0, 1; nine characters add a fourth pass
    // for alpha.
    unsigned vals[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        try {
            std::size_t used = 0;
            vals[i] = static_cast<unsigned>(std::stoul(s.substr(1 + i * 2, 2), &used, 16));
            // stoul stops quietly at the first character that is not hexadecimal, so "1G" would
            // read as 1 with one character used; the count catches that. Text with no digits at
            // all throws and is caught below.
            if (used != 2) return false;
        } catch (...) {
            return false;
        }
    }
    c = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
    return true;
}

std::shared_ptr<Asset> LoadTexture2D(const std::string& path, std::string& error) {
    std::string bytes, file;
    if (!ReadContentFile(path.ends_with(".png") ? path : path + ".png", bytes, file, error)) return nullptr;
    auto tex = std::make_shared<Texture2D>();
    std::string why;
    if (!tex->LoadImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &why)) {
        error = file + ": " + why;
        return nullptr;
    }
    return tex;
}

std::shared_ptr<Asset> LoadRenderTexture(const std::string& path, std::string& error) {
    json doc;
    std::string file;
    if (!ReadJson(path, doc, file, error)) return nullptr;
    // Both sizes are required. A value written as 256.0 is refused too, since the JSON library
    // stores it as a floating-point number. The type is tested before get<int>() reads the value.
    for (const char* key : {"width", "height"})
        if (!doc.contains(key) || !doc[key].is_number_integer() || doc[key].get<int>() < 1 ||
            doc[key].get<int>() > Texture2D::kMaxSize) {
            error = file + ": needs \"" + key + "\" as a whole number of pixels from 1 to " +
                    std::to_string(Texture2D::kMaxSize);
            return nullptr;
        }
    // A file without "depth" gets a render texture with 0 depth bits.
    int depth = 0;
    if (doc.contains("depth")) {
        if (!doc["depth"].is_number_integer()) {
            error = file + ": \"depth\" must be a whole number of bits (0, 16, 24 or 32)";
            return nullptr;
        }
        depth = doc["depth"].get<int>();
    }
    return std::make_shared<RenderTexture>(doc["width"].get<int>(), doc["height"].get<int>(), depth);
}

std::shared_ptr<Asset> LoadMaterial(const std::string& path, std::string& error) {
    // The default material is answered before any file is read, and the caller shares ownership of
    // that existing object instead of receiving a new one.
    if (path == Material::kDefaultPath) return std::static_pointer_cast<Asset>(Material::Default().Owner());
    json doc;
    std::string file;
    if (!ReadJson(path, doc, file, error)) return nullptr;
    auto fail = [&](const std::string& why) -> std::shared_ptr<Asset> {
        error = file + ": " + why;
        return nullptr;
    };
    static const char* kKeys[] = {"shader", "floats", "ints", "colors", "vectors", "textures", "textureOffsets",
                                  "textureScales"};
    // Unknown top-level keys are errors, so a misspelling such as "color" for "colors" is reported
    // instead of silently dropping its values.
    for (auto& [key, _] : doc.items())
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
            return fail("unknown key \"" + key + "\"");
    std::string shaderName = "Standard";
    if (doc.contains("shader")) {
        if (!doc["shader"].is_string()) return fail("\"shader\" must be a shader name");
        shaderName = doc["shader"].get<std::string>();
    }
    auto shader = Shader::Find(shaderName);
    if (!shader) return fail("shader \"" + shaderName + "\" is not known");
    auto m = std::make_shared<Material>(shader);
    // This list repeats kKeys without "shader". A new section has to be added to both lists and
    // given its own branch, because the last else below treats whatever reaches it as an [x, y]
    // pair for a texture offset or scale.
    for (const char* section : {"floats", "ints", "colors", "vectors", "textures", "textureOffsets", "textureScales"}) {
        if (!doc.contains(section)) continue;
        const json& sec = doc[section];
        if (!sec.is_object()) return fail(std::string("\"") + section + "\" must be an object of property values");
        const std::string s = section;
        for (auto& [prop, v] : sec.items()) {
            // Puts the section and property in front of a message, for example "floats" / "gloss":
            // expected a number.
            const std::string where = "\"" + s + "\" / \"" + prop + "\": ";
            if (s == "floats") {
                if (!v.is_number()) return fail(where + "expected a number");
                m->SetFloat(prop, v.get<float>());
            } else if (s == "ints") {
                if (!v.is_number_integer()) return fail(where + "expected a whole number");
                m->SetInt(prop, v.get<int>());
            } else if (s == "colors") {
                Color c;
                if (!ParseColor(v, c)) return fail(where + "expected a colour [r, g, b, a] or \"#RRGGBBAA\"");
                m->SetColor(prop, c);
            } else if (s == "vectors") {
                float f[4] = {0, 0, 0, 0};
                if (!Floats(v, 4, f)) return fail(where + "expected [x, y, z, w]");
                m->SetVector(prop, {f[0], f[1], f[2], f[3]});
            } else if (s == "textures") {
                // An explicit null assigns an empty texture reference, which differs from leaving
                // the property out, where no call is made for it.
                if (v.is_null()) {
                    m->SetTexture(prop, {});
                    continue;
                }
                if (!v.is_string()) return fail(where + "expected a texture path such as \"images/page\"");
                std::string why;
                // Asking for the base type Texture lets the path decide: the loader registered for
                // it picks a render texture or a 2D texture. The reason for a failure goes into
                // why, so that fail can add this material's file and property in front.
                auto tex = AssetDatabase::Load(typeid(Texture), v.get<std::string>(), why);
                if (!tex) return fail(where + why);
                m->SetTexture(prop, Ref<Texture>(static_cast<Texture*>(tex.get())));
            } else {
                float f[2] = {0, 0};
                if (!Floats(v, 2, f)) return fail(where + "expected [x, y]");
                if (s == "textureOffsets") m->SetTextureOffset(prop, {f[0], f[1]});
                else m->SetTextureScale(prop, {f[0], f[1]});
            }
        }
    }
    return m;
}

std::shared_ptr<Asset> LoadMesh(const std::string& path, std::string& error) {
    // Every path under primitives/ is settled here. An unknown name is an error and does not fall
    // through to a JSON file of that name, and the comparison is case-sensitive.
    if (path.rfind("primitives/", 0) == 0) {
        for (auto type : {PrimitiveType::Quad, PrimitiveType::Plane, PrimitiveType::Cube, PrimitiveType::Sphere})
            if (path == std::string("primitives/") + Mesh::PrimitiveName(type))
                return std::static_pointer_cast<Asset>(Mesh::Primitive(type).Owner());
        error = "no built-in mesh \"" + path + "\" (primitives/Quad, Plane, Cube or Sphere)";
        return nullptr;
    }
    json doc;
    std::string file;
    if (!ReadJson(path, doc, file, error)) return nullptr;
    auto fail = [&](const std::string& why) -> std::shared_ptr<Asset> {
        error = file + ": " + why;
        return nullptr;
    };
    // A missing key counts as success with out left empty, so optional lists need no extra test.
    // Required ones must be checked with contains() first, as "vertices" is below. A bad entry can
    // leave out partly filled, which is harmless as the callers then give up on the mesh.
    auto vec3s = [&](const char* key, std::vector<Vec3>& out) {
        if (!doc.contains(key)) return true;
        if (!doc[key].is_array()) return false;
        for (const auto& p : doc[key]) {
            float f[3];
            if (!Floats(p, 3, f)) return false;
            out.push_back({f[0], f[1], f[2]});
        }
        return true;
    };
    std::vector<Vec3> vertices, normals;
    if (!doc.contains("vertices") || !vec3s("vertices", vertices)) return fail("needs \"vertices\" as [[x, y, z], ...]");
    if (!vec3s("normals", normals)) return fail("\"normals\" must be [[x, y, z], ...]");
    auto mesh = std::make_shared<Mesh>();
    // Vertices go in first because the normals, UVs and triangles set afterwards are judged
    // against them.
    mesh->SetVertices(vertices);
    // An empty "normals" list is treated like a missing one; otherwise a count that does not fit
    // the vertices fails the load.
    if (!normals.empty() && !mesh->SetNormals(normals)) return fail("one normal per vertex is needed");
    const char* uvKeys[] = {"uv", "uv2", "uv3", "uv4"};
    // The channel number indexes uvKeys, so kUvChannels must not exceed the four names there.
    // Channels are independent: "uv2" may be present without "uv".
    for (int ch = 0; ch < Mesh::kUvChannels; ++ch) {
        if (!doc.contains(uvKeys[ch])) continue;
        std::vector<Vec2> uvs;
        if (!doc[uvKeys[ch]].is_array()) return fail(std::string("\"") + uvKeys[ch] + "\" must be [[u, v], ...]");
        for (const auto& p : doc[uvKeys[ch]]) {
            float f[2];
            if (!Floats(p, 2, f)) return fail(std::string("\"") + uvKeys[ch] + "\" must be [[u, v], ...]");
            uvs.push_back({f[0], f[1]});
        }
        if (!mesh->SetUVs(ch, uvs)) return fail(std::string("\"") + uvKeys[ch] + "\" needs one entry per vertex");
    }
    // Triangles are optional, so a file with vertices alone still loads. Indices are collected as
    // they stand, and SetTriangles decides whether they form whole, valid triples.
    if (doc.contains("triangles")) {
        std::vector<int> tris;
        if (!doc["triangles"].is_array()) return fail("\"triangles\" must be a list of vertex indices");
        for (const auto& i : doc["triangles"]) {
            if (!i.is_number_integer()) return fail("\"triangles\" must be a list of vertex indices");
            tris.push_back(i.get<int>());
        }
        if (!mesh->SetTriangles(tris)) return fail("\"triangles\" must be whole triples of valid vertex indices");
    }
    return mesh;
}

}  // namespace

// Binds each asset type to its loader. The loaders for Texture and Sprite read no files themselves
// but go through AssetDatabase again, so their texture is requested under its concrete type, as it
// would be if asked for directly.
void RegisterRenderAssetLoaders() {
    AssetDatabase::RegisterLoader<Texture2D>(LoadTexture2D);
    AssetDatabase::RegisterLoader<RenderTexture>(LoadRenderTexture);
    AssetDatabase::RegisterLoader<Texture>([](const std::string& path, std::string& error) {
        // rfind with position 0 is a prefix test: "rendertextures/x" is a render texture, and any
        // other path is taken as a 2D texture.
        const bool rt = path.rfind("rendertextures/", 0) == 0;
        return AssetDatabase::Load(rt ? std::type_index(typeid(RenderTexture)) : std::type_index(typeid(Texture2D)),
                                   path, error);
    });
    AssetDatabase::RegisterLoader<Sprite>([](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
        auto tex = AssetDatabase::Load(typeid(Texture2D), path, error);
        // The nested load has already written the reason to error, so it is passed on unchanged.
        if (!tex) return nullptr;
        auto sprite = Sprite::Create(Ref<Texture>(static_cast<Texture*>(tex.get())));
        return std::static_pointer_cast<Asset>(sprite.Owner());
    });
    AssetDatabase::RegisterLoader<Material>(LoadMaterial);
    AssetDatabase::RegisterLoader<Mesh>(LoadMesh);
    AssetDatabase::RegisterLoader<Shader>([](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
        // The prefix "shaders/" is 8 characters long, so "shaders/Standard" and "Standard" both
        // look up "Standard".
        std::string shaderName = path.rfind("shaders/", 0) == 0 ? path.substr(8) : path;
        auto shader = Shader::Find(shaderName);
        if (!shader) {
            error = "shader \"" + shaderName + "\" is not known";
            return nullptr;
        }
        return std::static_pointer_cast<Asset>(shader.Owner());
    });
}

}  // namespace arbook
