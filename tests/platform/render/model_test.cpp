// glTF models: the content's rocket read into meshes, materials with their base-colour texture and a node
// tree; a model shown by scene data as child objects; broken and missing files refused with file and reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/scene_data.h"
#include "platform/core/transform.h"
#include "platform/animation/animation.h"
#include "platform/animation/register_types.h"
#include "platform/render/model.h"
#include "platform/render/renderer.h"
#include "render_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Loads glTF files through AssetDatabase or directly through Model::LoadFile and checks the nodes,
// meshes, materials and clips that come out, then the game objects built from them. Some tests
// read the real content folder, others write small files into a temporary one, so that each number
// in a check can be traced to the input. The content path is shared state: a test that moves it
// must do so before loading by asset name, and puts it back before its first assertion on the
// objects. glTF is right-handed and the engine left-handed, so several checks expect z with its
// sign turned.
class ModelTest : public RenderTest {
protected:
    // The base fixture has to run first, as it starts the engine and registers the types the tests
    // use. The content path comes after it, so that names such as "models/Rocket" resolve against
    // the real content for each test.
    void SetUp() override {
        RenderTest::SetUp();
        Paths::SetContent(ARBOOK_CONTENT_DIR);
    }
};

// The later lookups go by position: children[0] must be Body and children[2] Window, which the
// check of the name list establishes. Reordering the nodes in the model file therefore breaks more
// than that one check.
TEST_F(ModelTest, TheRocketHasItsNodesMeshesAndStripedTexture) {
    std::string error;
    auto model = AssetDatabase::Load<Model>("models/Rocket", &error);
    ASSERT_TRUE(model) << error;
    // This stops the test when it fails, because roots[0] is read straight after it.
    ASSERT_EQ(model->roots.size(), 1u);
    const auto& root = model->nodes[model->roots[0]];
    EXPECT_EQ(root.name, "Rocket");
    std::vector<std::string> children;
    for (int c : root.children) children.push_back(model->nodes[c].name);
    EXPECT_EQ(children, (std::vector<std::string>{"Body", "Nose", "Window", "Fins"}));
    const auto& body = model->nodes[root.children[0]];
    ASSERT_EQ(body.parts.size(), 1u);
    EXPECT_GT(body.parts[0].mesh->vertexCount(), 50);
    EXPECT_EQ(body.parts[0].material->shader->name, "Standard");
    // The material holds its texture under a general type. The cast gives null for any other kind
    // of texture, which the assertion catches before the size and pixels are read.
    auto tex = std::dynamic_pointer_cast<Texture2D>(body.parts[0].material->mainTexture().Owner());
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 8);
    EXPECT_EQ(tex->height(), 64);
    // The file's top rows (red band at rows 8..11 from the top) are the texture's rows 52..55 from the bottom.
    EXPECT_EQ(tex->GetPixel32(0, 53), (Color32{230, 40, 40, 255}));
    // Row 30 from the bottom is row 64 - 1 - 30 = 33 from the top, well outside the red band, so
    // the off-white base colour is expected. Together with the red pixel this shows that the
    // picture is not upside down.
    EXPECT_EQ(tex->GetPixel32(0, 30), (Color32{245, 245, 240, 255}));
    const auto& window = model->nodes[root.children[2]];
    EXPECT_NEAR(window.position.z, -0.152f, 1e-5f);  // mirrored into left-handed space
    EXPECT_NEAR(window.parts[0].material->color().b, 1.0f, 1e-5f);
}

// Goes the whole way from scene file to objects: the loader reads the component's asset field, and
// the instance then creates the model's nodes under its own object. The test never calls Build
// itself.
TEST_F(ModelTest, SceneDataShowsAModelAsChildObjects) {
    TempDir content;
    std::filesystem::create_directories(content.path() / "models");
    std::filesystem::create_directories(content.path() / "scenes");
    // Just this one file is copied, so the rocket has to load without any companion file beside
    // it.
    std::filesystem::copy_file(std::filesystem::path(ARBOOK_CONTENT_DIR) / "models/Rocket.gltf",
                               content.path() / "models/Rocket.gltf");
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the scene loader opens it.
    std::ofstream(content.path() / "scenes/M.json") << R"({"format": 1, "scene": "M", "objects": [
      {"id": "holder", "name": "Holder", "components": [
        {"type": "ModelInstance", "fields": {"model": {"asset": "models/Rocket"}}}]}]})";
    Paths::SetContent(content.path());
    // The result is kept and asserted after the content path is restored. An assertion here would
    // return early on failure and leave the path pointing at the temporary folder.
    const bool loaded = Engine::Get().LoadSceneNow("M");
    Paths::SetContent(ARBOOK_CONTENT_DIR);
    ASSERT_TRUE(loaded) << Log::Entries().back().text;
    auto holder = GameObject::Find("Holder");
    ASSERT_TRUE(holder);
    // The holder gets one child per model root, and the rocket has a single root. The four nodes
    // sit one level further down, under Rocket, which is why the paths below start with
    // "Holder/Rocket".
    ASSERT_EQ(holder->transform()->childCount(), 1);
    Transform* rocket = holder->transform()->GetChild(0);
    EXPECT_EQ(rocket->gameObject()->name, "Rocket");
    EXPECT_EQ(rocket->childCount(), 4);
    auto fins = GameObject::Find("Holder/Rocket/Fins");
    ASSERT_TRUE(fins);
    EXPECT_EQ(fins->transform()->childCount(), 3);
    auto nose = GameObject::Find("Holder/Rocket/Nose");
    ASSERT_TRUE(nose);
    EXPECT_TRUE(nose->GetComponent<MeshRenderer>());
    EXPECT_NEAR(nose->transform()->localPosition().y, 0.7f, 1e-5f);
}

// A triangle: three positions and three 16-bit indices in one buffer, with `views` and `accessors` as given.
std::string Triangle(const std::string& views, const std::string& accessors, const std::string& extra = "") {
    // The buffer is 3 positions of 12 bytes and 3 indices of 2 bytes: 36 + 6 = 42, with the
    // indices starting at byte 36. The primitive takes accessor 0 for positions and accessor 1 for
    // indices, so the error texts expected below name those numbers. Both arguments must be
    // complete JSON arrays, and extra must begin with a comma because it follows the accessors
    // directly.
    return R"({"asset": {"version": "2.0"}, "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "buffers": [{"byteLength": 42,
                     "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIA"}],
        "bufferViews": )" + views + R"(, "accessors": )" + accessors + extra + "}";
}

TEST_F(ModelTest, BrokenAndMissingFilesAreRefusedWithTheFileAndReason) {
    TempDir dir;
    // The reason is a part of the message to look for, not the whole of it, so the wording around
    // it may change freely.
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    // The huge counts aim at 64-bit overflow. 1537228672809129302 positions of 12 bytes are 2^64 +
    // 8 bytes, which would wrap to 8 and seem to fit a 36-byte view. 9223372036854775807 indices
    // of 2 bytes are 2^64 - 2, and adding the offset of 36 would wrap to 34, inside the 42-byte
    // buffer. A bounds check must therefore not trust a plain product or sum. The float index case
    // stays within its buffer, so that its component type alone is at fault. The picture case
    // expects a refusal by stated dimensions, before 10^10 pixels need memory.
    const Case cases[] = {
        {"garbage.gltf", "this is no model", "not a glTF 2.0 model"},
        {"empty.glb", "", "the file is empty"},
        {"nonodes.gltf", R"({"asset": {"version": "2.0"}})", "no nodes"},
        {"badindex.gltf",
         R"({"asset": {"version": "2.0"}, "nodes": [{"mesh": 0}], "meshes": [{"primitives": [{"attributes": {"POSITION": 7}}]}]})",
         ""},
        // Every index, offset and count is checked against the file.
        {"index-view-no-buffer.gltf",
         Triangle(R"([{"buffer": 0, "byteLength": 36}, {"buffer": 3, "byteOffset": 36, "byteLength": 6}])",
                  R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                      {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])"),
         "index buffer view 1 names no buffer"},
        {"huge-count.gltf",
         Triangle(R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}])",
                  R"([{"bufferView": 0, "componentType": 5126, "count": 1537228672809129302, "type": "VEC3"},
                      {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])"),
         "accessor 0 reaches past its buffer"},
        {"huge-index-count.gltf",
         Triangle(R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}])",
                  R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                      {"bufferView": 1, "componentType": 5123, "count": 9223372036854775807, "type": "SCALAR"}])"),
         "index accessor 1 reaches past its buffer"},
        {"view-past-buffer.gltf",
         Triangle(R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 4000}])",
                  R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                      {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])"),
         "buffer view 1 reaches past its buffer"},
        {"float-indices.gltf",
         Triangle(R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 0, "byteLength": 36}])",
                  R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                      {"bufferView": 1, "componentType": 5126, "count": 3, "type": "SCALAR"}])"),
         "index accessor 1 is not of unsigned integers"},
        {"shared-child.gltf",
         R"({"asset": {"version": "2.0"}, "nodes": [{"children": [2]}, {"children": [2]}, {"name": "Leaf"}]})",
         "node 2 is a child of more than one node"},
        {"picture-of-10-gigapixels.gltf",
         R"({"asset": {"version": "2.0"}, "nodes": [{}],
             "images": [{"uri": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgABhqAAAYagCAIAAAAnMJyf"}]})",
         "image 0 of 100000 x 100000 pixels is larger than 4096 x 4096"},
        {"buffer-outside.gltf", R"({"asset": {"version": "2.0"}, "nodes": [{}], "buffers": [{"byteLength": 4, "uri": "/dev/zero"}]})",
         "not a glTF 2.0 model"},
    };
    // The checks in the loop are expectations, not assertions, so one bad case does not hide the
    // results of those after it. The error string is new for each case, so a message left by an
    // earlier one cannot satisfy the search.
    for (const auto& c : cases) {
        const auto path = dir.path() / c.file;
        // Binary mode keeps the bytes exactly as given on every platform, and the temporary stream
        // closes the file before LoadFile reads it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::string error;
        EXPECT_FALSE(Model::LoadFile(path.string(), error)) << c.file;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // A missing model is asked for by asset name, without an extension, yet the message must name
    // the .gltf file that was looked for.
    std::string error;
    EXPECT_FALSE(AssetDatabase::Load<Model>("models/NoSuchModel", &error));
    EXPECT_NE(error.find("NoSuchModel.gltf: no such model file"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST_F(ModelTest, ANodePlacedByAMatrixGetsItsPlacementMirroredIntoTheEngineSpace) {
    TempDir dir;
    const auto path = dir.path() / "matrix.gltf";
    // Moved by (1, 2, 3) and scaled by 2, as a column-major matrix.
    std::ofstream(path) << R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Placed", "matrix": [2,0,0,0, 0,2,0,0, 0,0,2,0, 1,2,3,1]}]})";
    std::string error;
    auto model = Model::LoadFile(path.string(), error);
    ASSERT_TRUE(model) << error;
    // The matrix is stored by columns, so its last four numbers hold the translation (1, 2, 3).
    // Mirroring z turns the 3 into -3 but leaves the scale at +2, since the axis is flipped on
    // both the input and the output side of the matrix.
    const auto& n = model->nodes[0];
    EXPECT_NEAR(n.position.x, 1, 1e-5f);
    EXPECT_NEAR(n.position.y, 2, 1e-5f);
    EXPECT_NEAR(n.position.z, -3, 1e-5f);
    EXPECT_NEAR(n.scale.x, 2, 1e-5f);
    EXPECT_NEAR(n.scale.z, 2, 1e-5f);
}

}  // namespace

namespace {

// A model with one animation over two nodes: Body turns by steps, its child Arm moves straight and
// grows along a cubic spline; a morph-weights channel the engine leaves out.
void WriteAnimatedModel(const std::filesystem::path& dir) {
    // The order here must match the buffer views in the JSON: 2 + 6 + 8 + 18 = 34 floats, or 136
    // bytes, with the blocks starting at bytes 0, 8, 32 and 64. A cubic spline stores three
    // vectors per key, so two scale keys make the accessor count 6 instead of 2.
    std::vector<float> data = {0, 1,                                    // times
                               0, 0, 0, 1, 2, 3,                        // Arm translations
                               0, 0, 0, 1, 0, 0.7071068f, 0, 0.7071068f,  // Body rotations (x, y, z, w)
                               0, 0, 0, 1, 1, 1, 2, 0, 0,               // Arm scale key 0: in, value, out
                               0, 0, 0, 3, 3, 3, 0, 0, 0};              // key 1
    std::ofstream(dir / "Anim.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(float)));
    // Channel order matters to the test, which finds the curves of Arm and Body by index. The last
    // channel borrows the translation sampler, as it is to be dropped for its target path whatever
    // its data.
    std::ofstream(dir / "Anim.gltf") << R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "Body", "children": [1]}, {"name": "Arm", "translation": [5, 5, 5]}],
      "buffers": [{"uri": "Anim.bin", "byteLength": 136}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 8}, {"buffer": 0, "byteOffset": 8, "byteLength": 24},
                      {"buffer": 0, "byteOffset": 32, "byteLength": 32}, {"buffer": 0, "byteOffset": 64, "byteLength": 72}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
                    {"bufferView": 1, "componentType": 5126, "count": 2, "type": "VEC3"},
                    {"bufferView": 2, "componentType": 5126, "count": 2, "type": "VEC4"},
                    {"bufferView": 3, "componentType": 5126, "count": 6, "type": "VEC3"}],
      "animations": [{"name": "Wave", "extras": {"loop": false},
        "samplers": [{"input": 0, "output": 1}, {"input": 0, "output": 2, "interpolation": "STEP"},
                     {"input": 0, "output": 3, "interpolation": "CUBICSPLINE"}],
        "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}},
                     {"sampler": 1, "target": {"node": 0, "path": "rotation"}},
                     {"sampler": 2, "target": {"node": 1, "path": "scale"}},
                     {"sampler": 0, "target": {"node": 1, "path": "weights"}}]}]})";
}

}  // namespace

TEST_F(ModelTest, AGltfAnimationIsAClipThatMovesTheModelsObjectsMirroredIntoTheEngineSpace) {
    // The render fixture registers render, UI and device types but not animation, so this has to
    // come before the Animation component is added.
    RegisterAnimationTypes(Registry::Get());
    TempDir content;
    std::filesystem::create_directories(content.path() / "models");
    WriteAnimatedModel(content.path() / "models");
    Paths::SetContent(content.path());
    std::string error;
    // A clip is addressed by the model's asset name followed by the animation's name.
    auto clip = AssetDatabase::Load<AnimationClip>("models/Anim/Wave", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "Wave");
    EXPECT_EQ(clip->length, 1);
    EXPECT_FALSE(clip->loop);
    // Four channels give three curves, because the weights channel is left out.
    ASSERT_EQ(clip->curves.size(), 3u);
    EXPECT_EQ(clip->curves[0].path, "Body/Arm");
    EXPECT_EQ(clip->curves[1].path, "Body");
    // The count is taken before the further loads below, so that it covers the first load alone.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Model " + (content.path() / "models/Anim.gltf").string() +
                                                ": animation \"Wave\" channel 3 animates \"weights\", which the engine does not; left out"),
              1);
    EXPECT_FALSE(AssetDatabase::Load<AnimationClip>("models/Anim/Dance", &error));
    EXPECT_NE(error.find("model \"models/Anim\" has no animation \"Dance\" (it has \"Wave\")"), std::string::npos) << error;

    auto holder = GameObject::Create("Holder");
    auto instance = holder->AddComponent<ModelInstance>();
    instance->model = AssetDatabase::Load<Model>("models/Anim");
    // Building now creates Body and Arm under the holder before the clip plays. The curve paths
    // "Body" and "Body/Arm" are relative to the holder, where the Animation sits.
    instance->Build();
    auto a = holder->AddComponent<Animation>();
    a->clip = clip;
    a->Play();
    // All loading by asset name is done by this point, and the assertion that may return early is
    // still to come.
    Paths::SetContent(ARBOOK_CONTENT_DIR);
    Transform* body = holder->transform()->Find("Body");
    Transform* arm = holder->transform()->Find("Body/Arm");
    ASSERT_TRUE(body && arm);
    EXPECT_NEAR(arm->localPosition().z, -5, 1e-5f);  // its own placement until the clip samples
    Frames(2, 0.25f);  // half way
    EXPECT_NEAR(arm->localPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(arm->localPosition().y, 1, 1e-4f);
    EXPECT_NEAR(arm->localPosition().z, -1.5f, 1e-4f);  // glTF's +z is the engine's -z
    EXPECT_NEAR(arm->localScale().x, 2.25f, 1e-4f);      // smoothstep's 2 plus 0.125 of the out tangent 2
    EXPECT_NEAR(math::Angle(body->localRotation(), math::Identity()), 0, 1e-3f);  // a step: not turned yet
    // Five frames of 0.25 s make 1.25 s, past the clip's length of 1. As the clip does not loop,
    // it stops and the objects keep the values of the last key.
    Frames(3, 0.25f);  // its end
    EXPECT_FALSE(a->isPlaying());
    EXPECT_NEAR(arm->localScale().y, 3, 1e-4f);
    // A quarter turn about y, right-handed in glTF: the engine's forward turns to -x.
    const Vec3 forward = math::Rotate(body->localRotation(), Vec3(0, 0, 1));
    // In glTF the turn takes -z to -x. Mirroring makes that -z the engine's +z and leaves x alone,
    // so forward ends at -1 on x.
    EXPECT_NEAR(forward.x, -1, 1e-4f);
    EXPECT_NEAR(forward.z, 0, 1e-4f);
}
