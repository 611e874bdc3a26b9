/*
 * Turns glTF 2.0 files, text or binary, into engine models and builds game objects from them.
 * LoadBytes has tinygltf parse the data under callbacks that bound file access and picture size,
 * then converts textures, materials, meshes, nodes and animations in that order, since later ones
 * refer to earlier ones by index. The conversion mirrors Z, from glTF's right-handed space to the
 * engine's left-handed one, and positions, normals, rotations, winding and curves must all follow
 * the same mirror. ModelInstance builds the node tree once below its own object, and
 * RegisterModelTypes connects model loading and named clips to the asset system.
 */
#include "platform/render/model.h"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"

namespace arbook {

namespace {

// Where an accessor's elements lie in their buffer, every index, offset and count checked against the file
// first (a broken or hostile file may name anything).
struct ElementSpan {
    // Points into a buffer of the tinygltf model, so a span is valid only while that model lives
    // and its buffers keep their size.
    const unsigned char* first = nullptr;
    // The stride is in bytes from the start of one element to the start of the next.
    std::size_t stride = 0, count = 0;
};

// Follows the chain from accessor to buffer view to buffer, checking each index before using it.
// The span is filled only on success; on failure `why` names the link that broke.
bool AccessorSpan(const tinygltf::Model& m, int accessorIndex, std::size_t elementSize, ElementSpan& out,
                  std::string& why) {
    const std::string name = "accessor " + std::to_string(accessorIndex);
    if (accessorIndex < 0 || accessorIndex >= static_cast<int>(m.accessors.size())) {
        why = name + " does not exist";
        return false;
    }
    const auto& a = m.accessors[accessorIndex];
    // glTF lets an accessor leave out its buffer view, which arrives here as -1. Such an accessor
    // is refused, not read as zeros.
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
        why = name + " names no buffer view";
        return false;
    }
    const auto& view = m.bufferViews[a.bufferView];
    const std::string viewName = "buffer view " + std::to_string(a.bufferView);
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
        why = viewName + " names no buffer";
        return false;
    }
    const auto& data = m.buffers[view.buffer].data;
    // The offset is compared first, so the unsigned subtraction after it cannot wrap. Adding
    // offset and length instead could overflow and pass.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
        why = viewName + " reaches past its buffer";
        return false;
    }
    // A stride of 0 means packed elements. A longer one means interleaved data: with 12-byte
    // positions in 32-byte vertices, the next position starts 32 bytes on.
    const std::size_t stride = view.byteStride ? view.byteStride : elementSize;
    if (stride < elementSize) {
        why = viewName + "'s stride is shorter than an element of " + name;
        return false;
    }
    // Every element inside the view: the last one starts at most (length - offset - size) in.
    if (a.count > 0 && (a.byteOffset > view.byteLength || view.byteLength - a.byteOffset < elementSize ||
                        (a.count - 1) > (view.byteLength - a.byteOffset - elementSize) / stride)) {
        // For a 36-byte view, 12-byte elements and no offset, (36 - 0 - 12) / 12 is 2, so a count
        // of 3 passes and 4 ends here. Dividing, where a product of count and stride could
        // overflow, keeps the test right for huge counts.
        why = name + " reaches past its buffer";
        return false;
    }
    out = {data.data() + view.byteOffset + a.byteOffset, stride, a.count};
    return true;
}

// Components of one element of an accessor, as floats (normalised integers scaled to 0..1).
bool ReadFloats(const tinygltf::Model& m, int accessorIndex, int want, std::vector<float>& out, std::string& why) {
    if (accessorIndex < 0 || accessorIndex >= static_cast<int>(m.accessors.size())) {
        why = "accessor " + std::to_string(accessorIndex) + " does not exist";
        return false;
    }
    const auto& a = m.accessors[accessorIndex];
    const int n = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    // An unknown type gives -1 from tinygltf and fails here too, so the sizes computed below never
    // see a negative n.
    if (n != want) {
        why = "accessor " + std::to_string(accessorIndex) + " has not " + std::to_string(want) + " components";
        return false;
    }
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (size <= 0) {
        why = "accessor " + std::to_string(accessorIndex) + " has an unknown component type";
        return false;
    }
    ElementSpan span;
    if (!AccessorSpan(m, accessorIndex, static_cast<std::size_t>(size * n), span, why)) return false;
    // The result is packed whatever the file's stride was: component c of element i lies at i * n
    // + c.
    out.resize(span.count * n);
    for (std::size_t i = 0; i < span.count; ++i)
        for (int c = 0; c < n; ++c) {
            const unsigned char* p = span.first + span.stride * i + static_cast<std::size_t>(size * c);
            float v = 0;
            switch (a.componentType) {
                // Copied bytewise, since the stride and offsets of a file need not align a value
                // for reading through a float pointer.
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
                // Byte 51 becomes 51 / 255 = 0.2, and 255 becomes 1.
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *p / 255.0f; break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t s;
                    std::memcpy(&s, p, 2);
                    v = s / 65535.0f;
                    break;
                }
                // Signed integers, 32-bit integers and doubles have a known size but end here.
                // `out` is already resized by then, so callers must not use it after a false.
                default:
                    why = "accessor " + std::to_string(accessorIndex) + " has an unsupported component type";
                    return false;
            }
            out[i * n + c] = v;
        }
    return true;
}

// Reads an index list of any of the three unsigned widths as ints. The values are not compared
// with the vertex count here; Mesh::SetTriangles does that later.
bool ReadIndices(const tinygltf::Model& m, int accessorIndex, std::vector<int>& out, std::string& why) {
    if (accessorIndex < 0 || accessorIndex >= static_cast<int>(m.accessors.size())) {
        why = "index accessor " + std::to_string(accessorIndex) + " does not exist";
        return false;
    }
    const auto& a = m.accessors[accessorIndex];
    std::size_t size = 0;
    switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
        default: break;
    }
    // Size is still 0 for signed and floating-point component types, so this one test covers a
    // wrong component type as well as vectors and matrices.
    if (size == 0 || a.type != TINYGLTF_TYPE_SCALAR) {
        why = "index accessor " + std::to_string(accessorIndex) + " is not of unsigned integers";
        return false;
    }
    ElementSpan span;
    if (!AccessorSpan(m, accessorIndex, size, span, why)) {
        why = "index " + why;
        return false;
    }
    out.resize(span.count);
    for (std::size_t i = 0; i < span.count; ++i) {
        const unsigned char* p = span.first + span.stride * i;
        std::uint32_t v = 0;
        if (size == 1) v = *p;
        else if (size == 2) {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            v = s;
        } else std::memcpy(&v, p, 4);
        // Beyond an int it names no vertex; the triangles' check refuses it.
        out[i] = v > static_cast<std::uint32_t>(INT32_MAX) ? -1 : static_cast<int>(v);
    }
    return true;
}

// A model's pictures: PNG or JPEG only (as glTF allows), of at most this many pixels, so that a tiny
// compressed file cannot ask for gigabytes when it is decoded.
constexpr std::uint64_t kMaxImagePixels = 4096ull * 4096ull;
// A model file, or a buffer or picture file it names, is this large at most.
constexpr std::size_t kMaxModelFileBytes = 256u * 1024 * 1024;

// The width and height a PNG or JPEG file's header gives; false for anything else.
bool ImageHeaderSize(const unsigned char* b, std::size_t n, std::uint64_t& width, std::uint64_t& height) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // In a PNG the first chunk follows the 8-byte signature: 4 bytes of length, 4 of name, then
    // the width at byte 16 and the height at byte 20, both big-endian. That is why 24 bytes are
    // enough. Bytes 0, 0, 2, 0 give 512.
    if (n >= 24 && std::memcmp(b, png, 8) == 0) {
        width = (std::uint64_t{b[16]} << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
        height = (std::uint64_t{b[20]} << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
        return true;
    }
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    // JPEG: the segments up to the frame header (SOF0..SOF15 but DHT, JPG and DAC) say the size.
    std::size_t i = 2;
    // Each round starts at a segment: 0xFF, the marker code, then a two-byte length. The condition
    // makes sure these four bytes exist.
    while (i + 3 < n) {
        if (b[i] != 0xFF) return false;
        const unsigned char marker = b[i + 1];
        // A marker may be preceded by extra 0xFF fill bytes, so step one byte and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const std::size_t length = (std::size_t{b[i + 2]} << 8) | b[i + 3];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // After marker and length come one byte of sample precision, two of height and two of
            // width, so the last byte needed is at i + 8. Height comes before width, the other way
            // round from PNG.
            if (i + 8 >= n) return false;
            height = (std::uint64_t{b[i + 5]} << 8) | b[i + 6];
            width = (std::uint64_t{b[i + 7]} << 8) | b[i + 8];
            return true;
        }
        // The length counts its own two bytes, so a smaller one cannot belong to a real segment.
        if (length < 2) return false;
        // A segment at 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
        i += 2 + length;
    }
    return false;
}

// tinygltf calls this for a picture in place of its default loader. The size is taken from the
// header first, so an oversized picture is refused before memory for its pixels is asked for; only
// then does tinygltf's own decoder run.
bool LoadModelImage(tinygltf::Image* image, const int index, std::string* err, std::string* warn, int reqWidth,
                    int reqHeight, const unsigned char* bytes, int size, void* user) {
    std::uint64_t w = 0, h = 0;
    if (size <= 0 || !ImageHeaderSize(bytes, static_cast<std::size_t>(size), w, h)) {
        if (err) *err += "image " + std::to_string(index) + " is neither a PNG nor a JPEG picture\n";
        return false;
    }
    // The limit is on the pixel count, not on each side: 8192 x 2048 makes exactly 16777216 and
    // passes, 4097 x 4096 does not. Neither side exceeds 32 bits, so the 64-bit product cannot
    // overflow.
    if (w == 0 || h == 0 || w * h > kMaxImagePixels) {
        if (err) *err += "image " + std::to_string(index) + " of " + std::to_string(w) + " x " + std::to_string(h) +
                         " pixels is larger than 4096 x 4096\n";
        return false;
    }
    return tinygltf::LoadImageData(image, index, err, warn, reqWidth, reqHeight, bytes, size, user);
}

// The files a model names (buffers, pictures): only regular files of its own folder, of bounded size.
struct ModelFolder {
    // Empty when the model file was named without a folder; Holds then takes the current one.
    std::filesystem::path dir;
    bool Holds(const std::string& file) const {
        // Compares normalised spellings. For the folder "models", "models/tex/a.png" becomes
        // "tex/a.png" and is held, while "models/../a.png" becomes "../a.png" and is not. An empty
        // result means the two cannot be related, such as an absolute path and a relative one.
        const auto rel = std::filesystem::path(file).lexically_normal().lexically_relative(
            (dir.empty() ? std::filesystem::path(".") : dir).lexically_normal());
        return !rel.empty() && *rel.begin() != "..";
    }
};

// `user` is the ModelFolder that LoadBytes hands over with the callbacks. The error_code form
// makes a failed lookup answer false where the other form would throw.
bool ModelFileExists(const std::string& file, void* user) {
    std::error_code ec;
    return static_cast<ModelFolder*>(user)->Holds(file) && std::filesystem::is_regular_file(file, ec);
}

// tinygltf asks for a path to be expanded before opening it. Returning it unchanged keeps "~" and
// variables literal, so the path Holds judges is the path that is read.
std::string ModelFilePath(const std::string& path, void*) { return path; }

// Applies the folder rule itself, so it does not depend on ModelFileExists having been asked
// first. Messages are appended, because `err` may already hold earlier ones.
bool ReadModelFile(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    std::string text, why;
    if (!static_cast<ModelFolder*>(user)->Holds(file)) {
        if (err) *err += "\"" + file + "\" is outside the model's folder\n";
        return false;
    }
    if (!ReadInputFile(file, kMaxModelFileBytes, text, why)) {
        if (err) *err += why + "\n";
        return false;
    }
    out->assign(text.begin(), text.end());
    return true;
}

// Fills the writer's place in tinygltf's set of callbacks with a refusal.
bool WriteNoModelFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written\n";
    return false;
}

// glTF nodes form trees: no node is the child of two (or of itself twice), so that building a model makes
// each node once. False with the node that breaks this.
bool NodesFormTrees(const tinygltf::Model& g, std::string& why) {
    // Counts how often each node is listed as a child; the second listing fails, even under the
    // same parent. Child indices out of range are passed over here and dropped when LoadBytes
    // converts the nodes.
    std::vector<int> parents(g.nodes.size(), 0);
    for (std::size_t ni = 0; ni < g.nodes.size(); ++ni)
        for (int c : g.nodes[ni].children)
            if (c >= 0 && c < static_cast<int>(g.nodes.size()) && (++parents[c] > 1 || c == static_cast<int>(ni))) {
                why = "node " + std::to_string(c) + " is a child of more than one node";
                return false;
            }
    return true;
}

Ref<Texture2D> MakeTexture(const tinygltf::Image& img, const std::string& label) {
    // Gives null unless the picture has 8-bit channels, at least three of them, and as many bytes
    // as its size calls for. A material naming it then simply has no texture.
    if (img.width <= 0 || img.height <= 0 || img.bits != 8 || img.component < 3 ||
        img.image.size() < static_cast<std::size_t>(img.width) * img.height * img.component)
        return {};
    auto tex = Texture2D::New(img.width, img.height, TextureFormat::RGBA32, true);
    tex->name = img.name.empty() ? label : img.name;
    std::vector<Color32> px(static_cast<std::size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // glTF images store the top row first; engine textures the bottom row first.
            const unsigned char* s = &img.image[(static_cast<std::size_t>(y) * img.width + x) * img.component];
            // In a picture 4 rows high, row 0 of the file goes to row 3. A picture without alpha
            // gets 255, fully opaque.
            px[static_cast<std::size_t>(img.height - 1 - y) * img.width + x] = {s[0], s[1], s[2],
                                                                                  img.component == 4 ? s[3] : std::uint8_t{255}};
        }
    tex->SetPixels32(px);
    tex->Apply();
    return tex;
}

// The glTF animations as clips: each channel a curve on the object its node becomes below the model's
// instance ("Root/Child/Node", by names from the scene's root node), mirrored in Z as the nodes are.
void ReadAnimations(const tinygltf::Model& g, const Model& model, const std::string& file,
                    std::vector<std::shared_ptr<AnimationClip>>& out) {
    // Walks down from the roots with a stack, giving each node its path. model.nodes has one entry
    // per glTF node in the same order, so a channel's target_node indexes it directly. The names
    // must stay those BuildNode gives its objects, or curves would no longer find them.
    std::vector<std::string> paths(model.nodes.size());
    std::vector<bool> placed(model.nodes.size(), false);
    std::vector<std::pair<int, std::string>> todo;
    for (int r : model.roots) todo.emplace_back(r, model.nodes[static_cast<std::size_t>(r)].name);
    while (!todo.empty()) {
        auto [n, path] = todo.back();
        todo.pop_back();
        if (placed[static_cast<std::size_t>(n)]) continue;  // a node reached twice (a broken file) keeps its first path
        placed[static_cast<std::size_t>(n)] = true;
        paths[static_cast<std::size_t>(n)] = path;
        for (int c : model.nodes[static_cast<std::size_t>(n)].children)
            todo.emplace_back(c, path + "/" + model.nodes[static_cast<std::size_t>(c)].name);
    }
    for (std::size_t ai = 0; ai < g.animations.size(); ++ai) {
        const auto& ga = g.animations[ai];
        auto clip = std::make_shared<AnimationClip>();
        // An unnamed animation is still reachable through FindAnimation, by its index: the first
        // is "Animation 0".
        clip->name = ga.name.empty() ? "Animation " + std::to_string(ai) : ga.name;
        // A clip loops unless the animation's extras hold "loop" as a boolean false. A missing
        // value, or one of another type such as 0, leaves it looping.
        clip->loop = !(ga.extras.IsObject() && ga.extras.Has("loop") && ga.extras.Get("loop").IsBool() &&
                       !ga.extras.Get("loop").Get<bool>());
        for (std::size_t ci = 0; ci < ga.channels.size(); ++ci) {
            const auto& ch = ga.channels[ci];
            const std::string where = "animation \"" + clip->name + "\" channel " + std::to_string(ci);
            // A channel that cannot be used costs only itself: it is logged and the clip keeps its
            // other curves.
            auto skip = [&](const std::string& why) { Log::Warning("Model " + file + ": " + where + " " + why + "; left out"); };
            if (ch.target_node < 0 || ch.target_node >= static_cast<int>(model.nodes.size()) ||
                !placed[static_cast<std::size_t>(ch.target_node)]) {
                skip("moves no node of the scene");
                continue;
            }
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(ga.samplers.size())) {
                skip("has no sampler");
                continue;
            }
            TransformCurve curve;
            curve.path = paths[static_cast<std::size_t>(ch.target_node)];
            // Floats per value: 3 for a position or scale, 4 for a quaternion. ReadFloats refuses
            // an output accessor of any other width.
            int width = 3;
            if (ch.target_path == "translation") curve.property = CurveProperty::Position;
            else if (ch.target_path == "scale") curve.property = CurveProperty::Scale;
            else if (ch.target_path == "rotation") {
                curve.property = CurveProperty::Rotation;
                width = 4;
            } else {
                // Morph target weights, the remaining path of core glTF, end here.
                skip("animates \"" + ch.target_path + "\", which the engine does not");
                continue;
            }
            const auto& sampler = ga.samplers[static_cast<std::size_t>(ch.sampler)];
            // Anything but these two names, an empty one included, counts as linear, which is
            // glTF's default.
            if (sampler.interpolation == "STEP") curve.interpolation = CurveInterpolation::Step;
            else if (sampler.interpolation == "CUBICSPLINE") curve.interpolation = CurveInterpolation::Cubic;
            else curve.interpolation = CurveInterpolation::Linear;
            const bool cubic = curve.interpolation == CurveInterpolation::Cubic;
            std::vector<float> times, values;
            std::string why;
            if (!ReadFloats(g, sampler.input, 1, times, why) || !ReadFloats(g, sampler.output, width, values, why)) {
                skip(why);
                continue;
            }
            // A single NaN or infinity would spread into each pose interpolated from it.
            if (!std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); })) {
                skip("has values that are not numbers");
                continue;
            }
            // A cubic key stores three elements: in-tangent, value, out-tangent. Two cubic
            // rotation keys therefore need 2 * 3 * 4 = 24 floats, two linear ones 8.
            const std::size_t keys = times.size(), per = cubic ? 3 : 1;
            if (keys == 0 || values.size() != keys * per * static_cast<std::size_t>(width)) {
                skip("has " + std::to_string(values.size() / static_cast<std::size_t>(width)) + " values for " +
                     std::to_string(keys) + " key times");
                continue;
            }
            // Times must rise strictly: two equal ones would make a segment of zero length, which
            // interpolation cannot divide by. In a rising list the first is the least and the last
            // the greatest, so testing the two ends for range is enough.
            if (!std::is_sorted(times.begin(), times.end()) || std::adjacent_find(times.begin(), times.end()) != times.end() ||
                times.front() < 0 || !std::isfinite(times.back())) {
                skip("has key times that do not rise");
                continue;
            }
            // glTF's right-handed values in the engine's left-handed space: z of a position, x and y of a
            // rotation turn over; tangents are mirrored the same way.
            auto element = [&](std::size_t i) {
                const float* v = &values[i * static_cast<std::size_t>(width)];
                // A quarter turn about Y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), the
                // same turn in the opposite sense, as a mirror in Z makes it. A turn about Z keeps
                // its sense.
                if (width == 4) return Vec4(-v[0], -v[1], v[2], v[3]);
                // Scale is a size along each axis, so the mirror leaves it alone.
                return curve.property == CurveProperty::Position ? Vec4(v[0], v[1], -v[2], 0) : Vec4(v[0], v[1], v[2], 0);
            };
            curve.times = times;
            for (std::size_t k = 0; k < keys; ++k) {
                if (cubic) {
                    // Key k takes elements 3k to 3k + 2, so key 1 has its in-tangent at 3, its
                    // value at 4 and its out-tangent at 5.
                    curve.inTangents.push_back(element(k * 3));
                    curve.values.push_back(element(k * 3 + 1));
                    curve.outTangents.push_back(element(k * 3 + 2));
                } else {
                    curve.values.push_back(element(k));
                }
            }
            // Cubic values keep their length, because their tangents are in the same scale and
            // would no longer fit. A quaternion of almost no length is left as it is, since
            // normalising would divide by nearly nothing.
            if (width == 4 && !cubic)
                for (auto& q : curve.values)
                    if (glm::length(q) > 1e-6f) q = glm::normalize(q);
            curve.AlignRotations();
            // The clip reaches at least to the last key of its longest kept curve; channels that
            // were skipped do not lengthen it.
            clip->length = std::max(clip->length, static_cast<double>(times.back()));
            clip->curves.push_back(std::move(curve));
        }
        // Added even when no channel was usable, so the animation is still found by name, with no
        // curves.
        out.push_back(std::move(clip));
    }
}

}  // namespace

// When names repeat, the first in file order is returned; null when there is none.
std::shared_ptr<AnimationClip> Model::FindAnimation(const std::string& name) const {
    for (const auto& a : animations)
        if (a->name == name) return a;
    return nullptr;
}

// The file name goes along with the bytes, because LoadBytes takes from it the folder for buffers
// and pictures, the fallback names and the start of its messages.
std::shared_ptr<Model> Model::LoadFile(const std::string& file, std::string& error) {
    std::string text, why;
    if (!ReadInputFile(file, kMaxModelFileBytes, text, why)) {
        error = file + ": " + why;
        return nullptr;
    }
    return LoadBytes(std::vector<unsigned char>(text.begin(), text.end()), file, error);
}

// Gives a complete model, or null with `error` starting with the file name. Data the model can do
// without, such as an odd primitive or an animation channel, is left out with a warning instead.
std::shared_ptr<Model> Model::LoadBytes(const std::vector<unsigned char>& bytes, const std::string& file,
                                        std::string& error) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string err, warn;
    const std::string dir = std::filesystem::path(file).parent_path().string();
    // The callbacks keep a pointer to this, so it must outlive the load calls below.
    ModelFolder folder{dir};
    loader.SetFsCallbacks({&ModelFileExists, &ModelFilePath, &ReadModelFile, &WriteNoModelFile, &folder});
    loader.SetImageLoader(&LoadModelImage, nullptr);
    // A binary glTF file starts with these four characters; anything else is tried as JSON text.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    bool ok = false;
    if (bytes.empty()) err = "the file is empty";
    else if (binary)
        ok = loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), dir);
    else
        ok = loader.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<unsigned>(bytes.size()), dir);
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        error = file + ": not a glTF 2.0 model (" + (err.empty() ? std::string("unreadable") : err) + ")";
        return nullptr;
    }
    // Done before any conversion: BuildNode simply recurses into children, so a node with two
    // parents would be built twice.
    if (std::string why; !NodesFormTrees(g, why)) {
        error = file + ": " + why;
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    const std::string stem = std::filesystem::path(file).stem().string();
    // One entry per image, null where MakeTexture refused it, so that the source index of a glTF
    // texture still finds the right one.
    for (std::size_t i = 0; i < g.images.size(); ++i)
        model->textures.push_back(MakeTexture(g.images[i], stem + " image " + std::to_string(i)));

    std::vector<Ref<Material>> materials;
    for (const auto& gm : g.materials) {
        auto m = Material::New(Shader::Find("Standard"));
        m->name = gm.name.empty() ? stem + " material" : gm.name;
        const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4)
            m->SetColor({static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                         static_cast<float>(f[3])});
        const int texIndex = gm.pbrMetallicRoughness.baseColorTexture.index;
        // The way goes over two indices: the material names a texture, and the texture names the
        // image it shows. Either may be missing or out of range, which leaves the material with
        // its colour alone.
        if (texIndex >= 0 && texIndex < static_cast<int>(g.textures.size())) {
            const int source = g.textures[texIndex].source;
            if (source >= 0 && source < static_cast<int>(model->textures.size()) && model->textures[source])
                m->SetMainTexture(model->textures[source]);
        }
        // The other alpha modes, MASK among them, set nothing, so "_Mode" reads as the shader's
        // default.
        if (gm.alphaMode == "BLEND") m->SetFloat("_Mode", 3);
        materials.push_back(m);
    }

    // Meshes: one engine mesh per primitive.
    std::vector<std::vector<Part>> meshes;
    for (std::size_t mi = 0; mi < g.meshes.size(); ++mi) {
        std::vector<Part> parts;
        const auto& gmesh = g.meshes[mi];
        for (std::size_t pi = 0; pi < gmesh.primitives.size(); ++pi) {
            const auto& prim = gmesh.primitives[pi];
            const std::string where = "mesh " + std::to_string(mi) + " primitive " + std::to_string(pi);
            // -1 stands for a mode that was not given, which in glTF means triangles.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
                Log::Warning("Model " + file + ": " + where + " is not triangles; left out");
                continue;
            }
            auto pos = prim.attributes.find("POSITION");
            // Unlike a primitive of another kind, which is skipped, one without usable positions
            // fails the whole model.
            if (pos == prim.attributes.end()) {
                error = file + ": " + where + " has no positions";
                return nullptr;
            }
            std::vector<float> p, n, uv;
            std::string why;
            if (!ReadFloats(g, pos->second, 3, p, why)) {
                error = file + ": " + where + ": " + why;
                return nullptr;
            }
            auto mesh = Mesh::New();
            mesh->name = gmesh.name.empty() ? stem + " mesh " + std::to_string(mi) : gmesh.name;
            const std::size_t count = p.size() / 3;
            std::vector<Vec3> vertices(count), normals;
            // The sign on the third component is the mirror in Z; the normals below get the same
            // one.
            for (std::size_t i = 0; i < count; ++i) vertices[i] = {p[i * 3], p[i * 3 + 1], -p[i * 3 + 2]};
            // Positions go in first, because the mesh checks the length of the other channels and
            // the triangle indices against its vertex count.
            mesh->SetVertices(vertices);
            // Normals are optional: when missing or unreadable, the list stays empty and they are
            // computed from the faces further down.
            if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end() && ReadFloats(g, it->second, 3, n, why)) {
                normals.resize(count);
                for (std::size_t i = 0; i < count && i * 3 + 2 < n.size(); ++i) normals[i] = {n[i * 3], n[i * 3 + 1], -n[i * 3 + 2]};
                mesh->SetNormals(normals);
            }
            // glTF counts V from the top of the picture, while MakeTexture puts the bottom row
            // first, so V turns over with it: 0.25 becomes 0.75. Missing or unreadable coordinates
            // leave the channel unset.
            if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end() && ReadFloats(g, it->second, 2, uv, why)) {
                std::vector<Vec2> uvs(count);
                for (std::size_t i = 0; i < count && i * 2 + 1 < uv.size(); ++i) uvs[i] = {uv[i * 2], 1.0f - uv[i * 2 + 1]};
                mesh->SetUVs(0, uvs);
            }
            std::vector<int> tris;
            if (prim.indices >= 0) {
                if (!ReadIndices(g, prim.indices, tris, why)) {
                    error = file + ": " + where + ": " + (why.empty() ? "bad indices" : why);
                    return nullptr;
                }
            } else {
                // Without an index list the vertices are used in order, three to a triangle.
                for (std::size_t i = 0; i < count; ++i) tris.push_back(static_cast<int>(i));
            }
            // Mirroring Z turns the winding; turn it back so fronts stay fronts.
            for (std::size_t i = 0; i + 2 < tris.size(); i += 3) std::swap(tris[i + 1], tris[i + 2]);
            // This also refuses a list that is not whole triples, for example 4 vertices without
            // indices.
            if (!mesh->SetTriangles(tris)) {
                error = file + ": " + where + ": triangles name vertices that do not exist";
                return nullptr;
            }
            // It averages face normals, so it has to come after the triangles are set with their
            // final winding.
            if (normals.empty()) mesh->RecalculateNormals();
            // A primitive with no material, or an index outside the list, gets the engine's
            // default one.
            Part part{mesh, prim.material >= 0 && prim.material < static_cast<int>(materials.size())
                                ? materials[prim.material]
                                : Material::Default()};
            parts.push_back(part);
        }
        // Pushed even when each primitive was left out, so a node's mesh index still finds its own
        // entry.
        meshes.push_back(std::move(parts));
    }

    // Makes one Node per glTF node at the same index; children, roots and animation targets rely
    // on that.
    for (std::size_t ni = 0; ni < g.nodes.size(); ++ni) {
        const auto& gn = g.nodes[ni];
        Node node;
        node.name = gn.name.empty() ? "Node " + std::to_string(ni) : gn.name;
        if (gn.matrix.size() == 16) {
            // Column-major, right-handed: mirror in Z (S * M * S), then split into placement, turn and size.
            glm::mat4 m;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(gn.matrix[c * 4 + r]);
            const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
            // Negates the third row and the third column; the element they share is negated twice
            // and stays. A shift of 5 along Z thus becomes -5.
            m = mirror * m * mirror;
            glm::vec3 skew;
            glm::vec4 perspective;
            if (!glm::decompose(m, node.scale, node.rotation, node.position, skew, perspective))
                Log::Warning("Model " + file + ": node \"" + node.name + "\" has a matrix that is no placement; it is kept at its parent's origin");
        }
        // Translation, rotation and scale are read after the matrix, so one given beside it
        // replaces that part of the result.
        if (gn.translation.size() == 3)
            node.position = {static_cast<float>(gn.translation[0]), static_cast<float>(gn.translation[1]),
                             -static_cast<float>(gn.translation[2])};
        // The constructor takes w first, the file stores it last. The signs must stay those
        // ReadAnimations uses for rotation keys, or a node would jump when its clip starts.
        if (gn.rotation.size() == 4)  // x, y, z, w; mirrored in Z
            node.rotation = Quat(static_cast<float>(gn.rotation[3]), -static_cast<float>(gn.rotation[0]),
                                 -static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2]));
        if (gn.scale.size() == 3)
            node.scale = {static_cast<float>(gn.scale[0]), static_cast<float>(gn.scale[1]), static_cast<float>(gn.scale[2])};
        // The parts are copied but their meshes and materials are shared, so nodes naming the same
        // mesh do not duplicate its data.
        if (gn.mesh >= 0 && gn.mesh < static_cast<int>(meshes.size())) node.parts = meshes[gn.mesh];
        // Indices out of range are dropped here, which lets ReadAnimations and BuildNode index the
        // nodes without checking again.
        for (int c : gn.children)
            if (c >= 0 && c < static_cast<int>(g.nodes.size())) node.children.push_back(c);
        model->nodes.push_back(std::move(node));
    }
    // A file that names no default scene shows its first one.
    const int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
    if (sceneIndex < static_cast<int>(g.scenes.size())) {
        std::vector<bool> listed(model->nodes.size(), false);  // a root listed twice is built once
        for (int n : g.scenes[sceneIndex].nodes)
            if (n >= 0 && n < static_cast<int>(model->nodes.size()) && !listed[n]) {
                listed[n] = true;
                model->roots.push_back(n);
            }
    } else {
        // No scene: every node that is nobody's child.
        std::vector<bool> child(model->nodes.size(), false);
        for (const auto& n : model->nodes)
            for (int c : n.children) child[c] = true;
        for (std::size_t i = 0; i < child.size(); ++i)
            if (!child[i]) model->roots.push_back(static_cast<int>(i));
    }
    if (model->roots.empty()) {
        error = file + ": the model has no nodes to show";
        return nullptr;
    }
    // Comes last because the clips' paths are made from the finished nodes and roots.
    ReadAnimations(g, *model, file, model->animations);
    return model;
}

namespace {

// Makes an object for one node below `parent`, then its children below that one. Position,
// rotation and scale are local, so the hierarchy places them as it did in the file.
void BuildNode(const Model& model, int index, Transform* parent, int depth) {
    // The roots are at depth 0, so levels 0 to 64 are built and anything deeper is left out.
    if (depth > 64) return;  // a cycle in a broken file
    const Model::Node& n = model.nodes[index];
    auto go = GameObject::Create(n.name, parent);
    // Taken over from parent to child, so the whole model ends up on the layer its instance has
    // when Build runs.
    go->layer = parent->gameObject()->layer;
    Transform* t = go->transform();
    t->SetLocalPosition(n.position);
    t->SetLocalRotation(n.rotation);
    t->SetLocalScale(n.scale);
    for (std::size_t i = 0; i < n.parts.size(); ++i) {
        GameObject* holder = go.get();
        Ref<GameObject> extra;
        // The first part sits on the node's own object, and each further one gets a child object,
        // because one MeshFilter holds one mesh. A node "Door" of two primitives gives "Door" and
        // below it "Door (1)".
        if (i > 0) {
            extra = GameObject::Create(n.name + " (" + std::to_string(i) + ")", t);
            extra->layer = go->layer;
            holder = extra.get();
        }
        holder->AddComponent<MeshFilter>()->sharedMesh = n.parts[i].mesh;
        holder->AddComponent<MeshRenderer>()->SetSharedMaterial(n.parts[i].material);
    }
    for (int c : n.children) BuildNode(model, c, t, depth + 1);
}

}  // namespace

void ModelInstance::Build() {
    // Without a model this returns before built_ is set, so a later call can still build once a
    // model has been assigned. After that, further calls add nothing.
    if (built_ || !model) return;
    built_ = true;
    for (int r : model->roots) BuildNode(*model, r, transform(), 0);
}

void ModelInstance::Awake() { Build(); }

// Makes ModelInstance known to the registry with its "model" field, and gives the asset system a
// loader for models and a source for the clips inside them.
void RegisterModelTypes(Registry& registry) {
    registry.Class<ModelInstance, Behaviour>("ModelInstance").Field("model", &ModelInstance::model);
    AssetDatabase::RegisterLoader<Model>([](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
        const auto root = Paths::Content();
        const std::filesystem::path rel(path);
        // Compared part by part, so a name like "a..b" is allowed while "models/../x" is refused.
        for (const auto& part : rel)
            if (part == "..") {
                error = "model \"" + path + "\": a content path may not leave the content folder";
                return nullptr;
            }
        // Joining an absolute path to the content root would drop the root and yield the absolute
        // path itself, so it has to be refused before the join.
        if (rel.is_absolute()) {
            error = "model \"" + path + "\": a content path may not be absolute";
            return nullptr;
        }
        std::filesystem::path file = root / path;
        std::error_code ec;
        // "models/tree" is tried as tree.gltf, then as tree.glb, so the text form wins when both
        // exist. A name with a dot, such as "tree.v2", counts as having an extension and is used
        // as it stands.
        if (!file.has_extension()) {
            for (const char* ext : {".gltf", ".glb"}) {
                auto candidate = root / (path + ext);
                if (std::filesystem::exists(candidate, ec)) {
                    file = candidate;
                    break;
                }
            }
        }
        if (!std::filesystem::exists(file, ec)) {
            error = (root / path).string() + ".gltf: no such model file (nor .glb)";
            return nullptr;
        }
        auto model = Model::LoadFile(file.string(), error);
        if (!model) {
            // A damaged model file is the model's fault, not the scene's: the scene goes on with nothing in
            // its place. (A path naming no file at all stays a scene error, like any mistyped asset.)
            Log::Error("Model " + error + "; it is left out of the scene");
            // The caller gets a model, so no error may remain beside it. The empty model has no
            // roots, and an instance of it builds no objects.
            error.clear();
            model = std::make_shared<Model>();
        }
        return model;
    });
    // "models/MODEL/ANIMATION": an animation of a model, as a clip.
    AnimationClip::AddSource("models", [](const std::string& path, std::string& error) -> std::shared_ptr<AnimationClip> {
        // The last slash divides model from animation: "models/tree/Walk" gives "models/tree" and
        // "Walk", and models in subfolders work the same way. In "models/tree" the last slash is
        // at 6, the length of "models", so no animation is named and the path is refused.
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash <= std::string("models").size()) {
            error = "a model's animation is named \"models/MODEL/ANIMATION\", not \"" + path + "\"";
            return nullptr;
        }
        const std::string modelPath = path.substr(0, slash), name = path.substr(slash + 1);
        std::string why;
        // Goes through the loader registered above, so the path may leave out its extension. A
        // damaged model arrives here empty, and the message below then says that it has no
        // animations.
        auto model = AssetDatabase::Load<Model>(modelPath, &why);
        if (!model) {
            error = why;
            return nullptr;
        }
        auto clip = model->FindAnimation(name);
        // Lists the names that do exist, so a mistyped one is easy to correct; the null clip is
        // then returned with this message.
        if (!clip) {
            std::string names;
            for (const auto& a : model->animations) names += (names.empty() ? "" : ", ") + ("\"" + a->name + "\"");
            error = "model \"" + modelPath + "\" has no animation \"" + name + "\" (" +
                    (names.empty() ? std::string("it has none") : "it has " + names) + ")";
        }
        return clip;
    });
}

}  // namespace arbook
