#pragma once
// A mesh: vertex positions, normals, four texture-coordinate channels and triangles (index triples).
// Setting data checks it: a channel whose length differs from the vertex count, or a triangle list
// that is not whole triples of valid indices, is refused with an error and changes nothing.
// Setting a list of the same length as before reuses the storage (no allocation).
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/math.h"
#include "platform/render/bounds.h"

namespace arbook {

enum class PrimitiveType { Quad, Plane, Cube, Sphere };

class Mesh : public Asset {
public:
    static constexpr int kUvChannels = 4;

    Mesh() = default;
    Mesh(const Mesh& other);
    ~Mesh() override;
    Mesh& operator=(const Mesh&) = delete;
    static Ref<Mesh> New();
    static Ref<Mesh> New(const Mesh& other);
    // The shared built-in mesh of a primitive (callers that change it should copy it first).
    static Ref<Mesh> Primitive(PrimitiveType type);
    static const char* PrimitiveName(PrimitiveType type);

    const std::vector<Vec3>& vertices() const { return vertices_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    // New positions; channels of another length are cleared, and the bounds recomputed.
    void SetVertices(const std::vector<Vec3>& v);
    const std::vector<Vec3>& normals() const { return normals_; }
    bool SetNormals(const std::vector<Vec3>& n);
    // Channels 0..3 (uv, uv2, uv3, uv4).
    const std::vector<Vec2>& GetUVs(int channel) const;
    bool SetUVs(int channel, const std::vector<Vec2>& uvs);
    const std::vector<Vec2>& uv() const { return GetUVs(0); }
    const std::vector<int>& triangles() const { return triangles_; }
    bool SetTriangles(const std::vector<int>& t);

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Face normals averaged per vertex.
    void RecalculateNormals();
    void Clear();

    unsigned version() const { return version_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uvs_[kUvChannels];
    std::vector<int> triangles_;
    Bounds bounds_;
    unsigned version_ = 0;
};

}  // namespace arbook
