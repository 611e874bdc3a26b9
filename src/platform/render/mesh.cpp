/*
 * Holds triangle mesh data whose setters refuse lists that do not fit the current vertices, and
 * builds the primitive shapes through those same setters. Positions must come first: normals,
 * texture coordinates and triangle indices are checked against the vertex count, and a new count
 * drops channels made for the old one. The bounds follow SetVertices by themselves. Normals do
 * not; the caller sets them or has them worked out from the triangles.
 */
#include "platform/render/mesh.h"

#include <cmath>
#include <map>

#include "platform/core/log.h"
#include "platform/render/render_resources.h"

namespace arbook {

// The copy is a new asset with its own version counter starting at 0, and it takes the name but
// not the path.
Mesh::Mesh(const Mesh& other)
    : Asset(),
      vertices_(other.vertices_),
      normals_(other.normals_),
      triangles_(other.triangles_),
      bounds_(other.bounds_) {
    name = other.name;
    for (int i = 0; i < kUvChannels; ++i) uvs_[i] = other.uvs_[i];
}

Mesh::~Mesh() { RenderResources::Destroyed(ResourceKind::Mesh, InstanceId()); }

Ref<Mesh> Mesh::New() {
    auto m = std::make_shared<Mesh>();
    return Ref<Mesh>(m.get());
}

Ref<Mesh> Mesh::New(const Mesh& other) {
    auto m = std::make_shared<Mesh>(other);
    return Ref<Mesh>(m.get());
}

// With an unchanged count, normals, texture coordinates and triangles all stay, so a caller that
// changes the shape must refresh the normals itself.
void Mesh::SetVertices(const std::vector<Vec3>& v) {
    const bool sameCount = v.size() == vertices_.size();
    vertices_.assign(v.begin(), v.end());
    // With a new count the triangles survive if each index still fits. The list {0, 2, 1, 2, 3, 1}
    // is kept when 4 vertices become 5, but with 3 vertices index 3 is out of range and the whole
    // list goes.
    if (!sameCount) {
        normals_.clear();
        for (auto& ch : uvs_) ch.clear();
        // Triangles may now point past the end.
        for (int i : triangles_)
            if (i >= static_cast<int>(vertices_.size())) {
                // Clearing invalidates the iterators of the loop over this same list, so the break
                // has to follow at once.
                triangles_.clear();
                break;
            }
    }
    RecalculateBounds();
    ++version_;
}

bool Mesh::SetNormals(const std::vector<Vec3>& n) {
    if (!n.empty() && n.size() != vertices_.size()) {
        Log::Error("Mesh \"" + name + "\": " + std::to_string(n.size()) + " normals for " +
                   std::to_string(vertices_.size()) + " vertices");
        return false;
    }
    normals_.assign(n.begin(), n.end());
    ++version_;
    return true;
}

const std::vector<Vec2>& Mesh::GetUVs(int channel) const {
    // The result is a reference, so an invalid channel needs an empty list that outlives the call.
    static const std::vector<Vec2> kNone;
    if (channel < 0 || channel >= kUvChannels) return kNone;
    return uvs_[channel];
}

bool Mesh::SetUVs(int channel, const std::vector<Vec2>& uvs) {
    if (channel < 0 || channel >= kUvChannels) {
        Log::Error("Mesh \"" + name + "\": no texture-coordinate channel " + std::to_string(channel));
        return false;
    }
    if (!uvs.empty() && uvs.size() != vertices_.size()) {
        Log::Error("Mesh \"" + name + "\": " + std::to_string(uvs.size()) + " texture coordinates for " +
                   std::to_string(vertices_.size()) + " vertices");
        return false;
    }
    uvs_[channel].assign(uvs.begin(), uvs.end());
    ++version_;
    return true;
}

bool Mesh::SetTriangles(const std::vector<int>& t) {
    if (t.size() % 3 != 0) {
        Log::Error("Mesh \"" + name + "\": " + std::to_string(t.size()) + " triangle indices is not whole triangles");
        return false;
    }
    // All indices are checked before anything is stored, so a refused list leaves the old
    // triangles whole, and RecalculateNormals can index the vertices without checks of its own.
    for (int i : t)
        if (i < 0 || i >= static_cast<int>(vertices_.size())) {
            Log::Error("Mesh \"" + name + "\": triangle index " + std::to_string(i) + " is outside the " +
                       std::to_string(vertices_.size()) + " vertices");
            return false;
        }
    triangles_.assign(t.begin(), t.end());
    ++version_;
    return true;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (const auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0));
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // Clockwise front faces in a left-handed space.
        Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // The product is summed unnormalised: its length is twice the triangle's area, so larger
        // triangles weigh more at a shared vertex. For the quad's first triangle 0, 2, 1 it is (0,
        // 1, 0) x (1, 0, 0) = (0, 0, -1), the normal BuildQuad sets.
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (auto& v : n) v = math::Normalize(v);
    normals_ = std::move(n);
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    for (auto& ch : uvs_) ch.clear();
    triangles_.clear();
    bounds_ = {};
    ++version_;
}

// ---- primitives -------------------------------------------------------------------------------

const char* Mesh::PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Quad: return "Quad";
        case PrimitiveType::Plane: return "Plane";
        case PrimitiveType::Cube: return "Cube";
        case PrimitiveType::Sphere: return "Sphere";
    }
    return "Quad";
}

namespace {

// A unit quad in the XY plane facing -Z (seen from a camera looking along +Z).
void BuildQuad(Mesh& m) {
    m.SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
    m.SetUVs(0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    m.SetTriangles({0, 2, 1, 2, 3, 1});
    m.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
}

// 10 x 10 units in the XZ plane facing up, 10 x 10 cells.
void BuildPlane(Mesh& m) {
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<int> t;
    const int n = 10;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            v.push_back({x - 5.0f, 0, z - 5.0f});
            uv.push_back({x / float(n), z / float(n)});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // A row has 11 vertices, so the cell x = 2, z = 1 starts at 13 and gives the triangles
            // 13, 24, 14 and 14, 24, 25.
            int i = z * (n + 1) + x;
            t.insert(t.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
        }
    m.SetVertices(v);
    m.SetUVs(0, uv);
    m.SetTriangles(t);
    m.SetNormals(std::vector<Vec3>(v.size(), Vec3(0, 1, 0)));
}

// Each face gets four vertices of its own, 24 in all, because a corner shared by three faces could
// not hold three normals.
void BuildCube(Mesh& m) {
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<int> t;
    std::vector<Vec3> n;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& nrm : normals) {
        // Two axes across the face, so that (u, v, n) turn clockwise seen from outside.
        Vec3 up = std::abs(nrm.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        // For the top and bottom faces a Y axis would be parallel to the normal and this product
        // zero, which is why up switches to Z there.
        Vec3 right = glm::cross(nrm, up);
        int base = static_cast<int>(v.size());
        for (int k = 0; k < 4; ++k) {
            float sx = (k & 1) ? 0.5f : -0.5f, sy = (k & 2) ? 0.5f : -0.5f;
            v.push_back(nrm * 0.5f + right * sx + up * sy);
            uv.push_back({sx + 0.5f, sy + 0.5f});
            n.push_back(nrm);
        }
        t.insert(t.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    }
    m.SetVertices(v);
    m.SetUVs(0, uv);
    m.SetTriangles(t);
    m.SetNormals(n);
}

// Radius 0.5, 24 segments around, 16 rings.
void BuildSphere(Mesh& m) {
    const int seg = 24, rings = 16;
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<int> t;
    for (int r = 0; r <= rings; ++r) {
        float phi = math::kPi * r / rings;  // from the bottom pole
        for (int s = 0; s <= seg; ++s) {
            float theta = 2 * math::kPi * s / seg;
            // Ring 0 gives y = -0.5, ring 8 the equator and ring 16 y = 0.5. Column 24 lies on
            // column 0 again, so that u can reach 1 there instead of jumping back to 0.
            v.push_back(0.5f * Vec3(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)));
            uv.push_back({s / float(seg), r / float(rings)});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            int i = r * (seg + 1) + s;
            t.insert(t.end(), {i, i + seg + 1, i + 1, i + 1, i + seg + 1, i + seg + 2});
        }
    m.SetVertices(v);
    m.SetUVs(0, uv);
    m.SetTriangles(t);
    // On a sphere around the origin the position itself points along the normal.
    // RecalculateNormals would sum the two seam columns separately and give them differing
    // normals.
    std::vector<Vec3> n;
    for (const auto& p : v) n.push_back(math::Normalize(p));
    m.SetNormals(n);
}

}  // namespace

// Builds a shape on first request and keeps it in a static map; a mesh that is no longer alive is
// replaced by a freshly built one.
Ref<Mesh> Mesh::Primitive(PrimitiveType type) {
    static std::map<PrimitiveType, std::shared_ptr<Mesh>> built;
    auto& slot = built[type];
    if (!slot || !slot->IsAlive()) {
        slot = std::make_shared<Mesh>();
        slot->name = PrimitiveName(type);
        slot->path = std::string("primitives/") + PrimitiveName(type);
        switch (type) {
            case PrimitiveType::Quad: BuildQuad(*slot); break;
            case PrimitiveType::Plane: BuildPlane(*slot); break;
            case PrimitiveType::Cube: BuildCube(*slot); break;
            case PrimitiveType::Sphere: BuildSphere(*slot); break;
        }
    }
    return Ref<Mesh>(slot.get());
}

}  // namespace arbook
