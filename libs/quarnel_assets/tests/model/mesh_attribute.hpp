// One attribute's values read back out of a mesh's interleaved vertex buffer, for the mesh tests.
#pragma once

#include <cstring>
#include <vector>

#include "engine/render/mesh.hpp"

namespace quarnel_assets_test {

template <class T>
std::vector<T> attribute(const engine::Mesh& m, const engine::MeshAttr& a) {
    if (!m.has(a.id)) return {};
    const auto layout = m.layout();
    const auto bytes = m.interleaved().value();
    uint32_t offset = ~0u;
    for (const auto& la : layout.attrs)
        if (la.location == a.location) offset = la.offset;
    std::vector<T> out(m.vertex_count());
    for (size_t v = 0; v < out.size(); ++v) std::memcpy(&out[v], bytes.data() + v * layout.stride + offset, sizeof(T));
    return out;
}

}  // namespace quarnel_assets_test
