/*
 * Keeps a mesh's vertex data as one tightly packed byte array per attribute and turns it into a
 * single interleaved buffer. The setters store an array under its attribute's id; layout() derives
 * offsets and stride from what is stored, and interleaved() copies the bytes to those offsets.
 * Nothing is checked when an attribute is set, so arrays of unequal length show up only when
 * interleaved() returns none.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine {

void Mesh::set(MeshAttr a, std::vector<uint8_t> bytes) { attrs_[a.id] = Attr{a, std::move(bytes)}; }
void Mesh::set_positions(const std::vector<glm::vec3>& v) { set(mesh_attr::POSITION, attribute_bytes(v)); }
void Mesh::set_normals(const std::vector<glm::vec3>& v) { set(mesh_attr::NORMAL, attribute_bytes(v)); }
void Mesh::set_uvs(const std::vector<glm::vec2>& v) { set(mesh_attr::UV0, attribute_bytes(v)); }
void Mesh::set_colors(const std::vector<glm::vec4>& v) { set(mesh_attr::COLOR, attribute_bytes(v)); }

uint32_t Mesh::vertex_count() const {
    if (attrs_.empty()) return 0;
    // Counts by the attribute with the lowest id, since the map is ordered by id: positions when
    // the mesh has them.
    const Attr& a = attrs_.begin()->second;
    return uint32_t(a.bytes.size() / gpu::vertex_format_bytes(a.attr.fmt));
}

gpu::VertexLayout Mesh::layout() const {
    std::vector<const Attr*> by_loc;
    for (const auto& [id, a] : attrs_) by_loc.push_back(&a);
    std::sort(by_loc.begin(), by_loc.end(), [](const Attr* x, const Attr* y) { return x->attr.location < y->attr.location; });
    gpu::VertexLayout l;
    for (const Attr* a : by_loc) {
        // The running stride is the offset of the next attribute: positions, normals and UV0 land
        // at 0, 12 and 24 with a stride of 32.
        l.attrs.push_back({a->attr.location, a->attr.fmt, l.stride});
        l.stride += gpu::vertex_format_bytes(a->attr.fmt);
    }
    return l;
}

std::optional<std::vector<uint8_t>> Mesh::interleaved() const {
    uint32_t n = vertex_count();
    gpu::VertexLayout l = layout();
    for (const auto& [id, a] : attrs_)
        if (a.bytes.size() != size_t(n) * gpu::vertex_format_bytes(a.attr.fmt)) return std::nullopt;
    // Without attributes this is an empty buffer, which is still a value and not none.
    std::vector<uint8_t> out(size_t(n) * l.stride);
    for (const auto& [id, a] : attrs_) {
        uint32_t size = gpu::vertex_format_bytes(a.attr.fmt);
        uint32_t offset = 0;
        for (const auto& la : l.attrs)
            if (la.location == a.attr.location) offset = la.offset;
        for (uint32_t v = 0; v < n; ++v) std::memcpy(out.data() + size_t(v) * l.stride + offset, a.bytes.data() + size_t(v) * size, size);
    }
    return out;
}

std::optional<Aabb> Mesh::compute_aabb() const {
    auto it = attrs_.find(mesh_attr::POSITION.id);
    // Twelve bytes are one position; with fewer there is no box.
    if (it == attrs_.end() || it->second.attr.fmt != gpu::VertexAttr::F32x3 || it->second.bytes.size() < 12) return std::nullopt;
    size_t n = it->second.bytes.size() / 12;
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 p;
        std::memcpy(&p, it->second.bytes.data() + i * 12, 12);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Aabb::from_min_max(lo, hi);
}

Mesh Mesh::quad(float w, float h) {
    Mesh m;
    float x = w * 0.5f, y = h * 0.5f;
    m.set_positions({{-x, y, 0}, {-x, -y, 0}, {x, -y, 0}, {x, y, 0}});
    m.set_normals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    m.set_uvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // Both triangles run counter-clockwise seen from +Z, matching the normals.
    m.set_indices({0, 1, 2, 0, 2, 3});
    return m;
}

}  // namespace engine
