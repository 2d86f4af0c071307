/*
 * Builds meshes and one image on the CPU and returns them by value, keeping no state. The
 * procedural star field draws its randomness from a fixed integer hash of the star's index. The
 * model path scales all submeshes by one shared radius, then turns each into a dome with its own
 * mesh, texture path and alpha.
 */
#include "quarnel_world/sun/mesh.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace quarnel_world::sun::mesh {

namespace {

float hash01(uint32_t x) {
    const uint32_t h = (x ^ (x >> 16)) * 0x85EBCA77u;
    // Both operands fit in 24 bits, so the value converts to float exactly and the result stays
    // below 1.
    const uint32_t v = (h & 0xFFFFFFu) ^ (h >> 13);
    return float(v) * (1.0f / 16777216.0f);
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

engine::Mesh quad_mesh() {
    engine::Mesh m;
    m.set_positions({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
    m.set_normals(std::vector<glm::vec3>(4, glm::vec3(0, 0, 1)));
    // V is 1 along the bottom edge, so the image's first row lands at the top.
    m.set_uvs({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    m.set_indices({0, 1, 2, 0, 2, 3});
    return m;
}

engine::Image radial_sprite(uint32_t size, float inner, float outer) {
    engine::Image img = engine::Image::solid(size, size, {255, 255, 255, 255});
    img.keep_cpu = false;  // only drawn: nothing in the main world reads its pixels
    const float c = float(size - 1) * 0.5f;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            // A one-pixel image has its centre at 0, so the offsets are set to 0 instead of
            // dividing by it.
            const float dx = c > 0 ? (float(x) - c) / c : 0.0f, dy = c > 0 ? (float(y) - c) / c : 0.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The division needs outer to be greater than inner.
            const float t = std::clamp((d - inner) / (outer - inner), 0.0f, 1.0f);
            // Halfway across the edge t is 0.5, the smoothstep is 0.5, and 127.5 is stored as 127.
            const float a = std::clamp((1.0f - (3.0f - 2.0f * t) * t * t) * 255.0f, 0.0f, 255.0f);
            img.data[(size_t(y) * size + x) * 4 + 3] = uint8_t(a);
        }
    }
    return img;
}

engine::Mesh star_field_mesh(uint32_t count) {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> idx;
    pos.reserve(size_t(count) * 4);
    for (uint32_t i = 0; i < count; ++i) {
        // Unsigned wraparound is intended; the different offsets below give each star separate
        // values for azimuth, height and size.
        const uint32_t seed = 0x057B3A6Fu + i * 0x85B7671Fu;
        const float azimuth = 6.2831855f * hash01(seed - 0x5924EF6Au);
        // Heights run from 0.04 to 0.99, above the horizon and short of the pole, where the cross
        // product with up would vanish and could not be normalised.
        const float y = 0.04f + 0.95f * hash01(seed - 0x2C9277B5u);
        const float s = 0.0022f * (0.6f + 0.9f * hash01(seed));
        // The horizontal radius that puts p on the unit sphere.
        const float r = std::sqrt(std::max(1.0f - y * y, 0.0f));
        const glm::vec3 p(r * std::cos(azimuth), y, r * std::sin(azimuth));
        const glm::vec3 b = glm::normalize(glm::cross(p, glm::vec3(0, 1, 0)));
        const glm::vec3 a = glm::normalize(glm::cross(p, b));
        // The corners go round the quad in the same order as the texture coordinates below;
        // changing one order means changing the other.
        for (glm::vec3 v : {p - (a + b) * s, p + (b - a) * s, p + (a + b) * s, p + (a - b) * s}) {
            pos.push_back(v);
            nrm.push_back(-p);
        }
        for (glm::vec2 t : {glm::vec2(0, 1), glm::vec2(1, 1), glm::vec2(1, 0), glm::vec2(0, 0)}) uv.push_back(t);
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(4 * i + k);
    }
    engine::Mesh m;
    m.set_positions(pos);
    m.set_normals(nrm);
    m.set_uvs(uv);
    m.set_indices(std::move(idx));
    return m;
}

std::vector<StarDome> star_domes(const std::vector<quarnel_m2::models::types::RenderSubmesh>& submeshes) {
    // The floor keeps the divisions below valid when there are no vertices or all sit at the
    // origin.
    float reach = 0.001f;
    for (const auto& s : submeshes)
        for (const auto& p : s.positions) reach = std::max(reach, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    std::vector<StarDome> domes;
    for (const auto& s : submeshes) {
        StarDome d;
        std::vector<glm::vec3> pos;
        pos.reserve(s.positions.size());
        // Turns the model's Z-up axes into Y-up: a vertex at (0, 0, reach) becomes (0, 1, 0).
        for (const auto& p : s.positions) pos.emplace_back(-p[1] / reach, p[2] / reach, -p[0] / reach);
        // Missing coordinates stay zero and surplus ones are dropped, so the count matches the
        // positions.
        std::vector<glm::vec2> uv(pos.size(), glm::vec2(0.0f));
        for (size_t i = 0; i < std::min(uv.size(), s.uvs.size()); ++i) uv[i] = {s.uvs[i][0], s.uvs[i][1]};
        // Indices past the vertex list would read outside the buffer on the GPU.
        std::vector<uint32_t> idx;
        idx.reserve(s.indices.size());
        // A leftover of one or two indices at the end is ignored.
        for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
            if (s.indices[t] < pos.size() && s.indices[t + 1] < pos.size() && s.indices[t + 2] < pos.size())
                idx.insert(idx.end(), {s.indices[t], s.indices[t + 1], s.indices[t + 2]});
        d.mesh.set_positions(pos);
        d.mesh.set_uvs(uv);
        d.mesh.set_indices(std::move(idx));
        // The match ignores ASCII case; a submesh with no texture or another name falls back to
        // the first path.
        d.texture = s.texture && lower(*s.texture).find("stars2") != std::string::npos ? "Environments\\Stars\\Stars2.blp"
                                                                                      : "Environments\\Stars\\Stars.blp";
        if (s.alpha_seqs) d.alpha = s.alpha_seqs->seq(0).sample(0.0f, 0.0);
        domes.push_back(std::move(d));
    }
    return domes;
}

}  // namespace quarnel_world::sun::mesh
