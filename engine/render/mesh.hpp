// Meshes: vertex attributes by id (the standard ones and custom ones at fixed shader locations,
// integer ones too), 32-bit indices, and the GPU side built from them (one interleaved vertex
// buffer laid out in location order).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/gpu/resources.hpp"
#include "engine/render/gpu/types.hpp"
#include "engine/scene/visibility.hpp"

namespace engine {

// The bytes of a vertex attribute list, as Mesh::set takes them.
template <class T>
std::vector<uint8_t> attribute_bytes(const std::vector<T>& v) {
    std::vector<uint8_t> b(v.size() * sizeof(T));
    if (!v.empty()) std::memcpy(b.data(), v.data(), b.size());
    return b;
}

struct MeshAttr {
    uint64_t id = 0;
    gpu::VertexAttr::Fmt fmt = gpu::VertexAttr::F32x3;
    const char* name = "";
    uint32_t location = 0;  // where the shader reads it
    bool operator==(const MeshAttr& o) const { return id == o.id && fmt == o.fmt && location == o.location; }
};

namespace mesh_attr {
inline constexpr MeshAttr POSITION{0, gpu::VertexAttr::F32x3, "Vertex_Position", 0};
inline constexpr MeshAttr NORMAL{1, gpu::VertexAttr::F32x3, "Vertex_Normal", 1};
inline constexpr MeshAttr UV0{2, gpu::VertexAttr::F32x2, "Vertex_Uv", 2};
inline constexpr MeshAttr UV1{3, gpu::VertexAttr::F32x2, "Vertex_Uv_1", 3};
inline constexpr MeshAttr TANGENT{4, gpu::VertexAttr::F32x4, "Vertex_Tangent", 4};
inline constexpr MeshAttr COLOR{5, gpu::VertexAttr::F32x4, "Vertex_Color", 5};
}  // namespace mesh_attr

class Mesh {
public:
    enum Topo : uint8_t { Tris, LineStrip };
    Topo topo = Tris;
    bool keep_cpu = true;  // false: the main world gives the data up once it is on the GPU

    // Sets an attribute's values (tightly packed, in its format); the vertex count is that of the
    // first attribute set, and every attribute must have it.
    void set(MeshAttr a, std::vector<uint8_t> bytes);
    void set_positions(const std::vector<glm::vec3>& v);
    void set_normals(const std::vector<glm::vec3>& v);
    void set_uvs(const std::vector<glm::vec2>& v);
    void set_colors(const std::vector<glm::vec4>& v);
    void set_indices(std::vector<uint32_t> i) { indices_ = std::move(i); }
    bool has(uint64_t id) const { return attrs_.count(id) != 0; }
    // The tightly packed bytes of an attribute held in the given format; null when the mesh lacks
    // it or holds it in another format (CPU readers such as picking need the exact layout).
    const std::vector<uint8_t>* bytes_of(const MeshAttr& a) const {
        auto it = attrs_.find(a.id);
        return it != attrs_.end() && it->second.attr.fmt == a.fmt ? &it->second.bytes : nullptr;
    }
    const std::vector<uint32_t>& indices() const { return indices_; }
    uint32_t vertex_count() const;
    // The interleaved layout, attributes in location order.
    gpu::VertexLayout layout() const;
    // The interleaved vertex bytes; none when the attributes disagree on the vertex count.
    std::optional<std::vector<uint8_t>> interleaved() const;
    std::optional<Aabb> compute_aabb() const;
    void clear_data() {
        for (auto& [id, a] : attrs_) a.bytes.clear();
        indices_.clear();
    }

    // A quad of size w × h in the XY plane facing +Z, centred on the origin, uv (0,0) at its top left.
    static Mesh quad(float w, float h);

private:
    struct Attr {
        MeshAttr attr;
        std::vector<uint8_t> bytes;
    };
    std::map<uint64_t, Attr> attrs_;
    std::vector<uint32_t> indices_;
};

struct Mesh3d {
    Handle<Mesh> h;
};
struct Mesh2d {
    Handle<Mesh> h;
};
// A 32-bit word per instance that the vertex stage reads.
struct MeshTag {
    uint32_t v = 0;
};

}  // namespace engine

namespace engine::render {

struct GpuMesh {
    gpu::Buffer vertices, indices;
    gpu::VertexLayout layout;
    uint32_t vertex_count = 0, index_count = 0;
    Mesh::Topo topo = Mesh::Tris;
};

}  // namespace engine::render
