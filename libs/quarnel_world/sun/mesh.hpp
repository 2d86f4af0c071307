// Building blocks of the sun, moons and stars: the shared sprite quad, generated round sprites for
// missing textures, the procedural star field for a missing star model, and the conversion of the
// star model's submeshes into star domes on the unit sphere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_world::sun::mesh {

// Four vertices in the local XY plane facing +Z, (-0.5, -0.5) to (0.5, 0.5).
engine::Mesh quad_mesh();

// A white disc, size x size RGBA8 (sRGB): opaque to radius `inner`, transparent by `outer` (radii
// in half-images), with a smoothstep edge. Only drawn: its pixels leave the main world once on the GPU.
engine::Image radial_sprite(uint32_t size, float inner, float outer);

// `count` small quads on the upper unit sphere, the same on every run.
engine::Mesh star_field_mesh(uint32_t count);

struct StarDome {
    engine::Mesh mesh;
    std::string texture;  // the archive path of the dome's texture
    float alpha = 1.0f;   // the submesh's alpha animation at time 0
};
// One dome per submesh; the farthest vertex of the model lands on the unit sphere.
std::vector<StarDome> star_domes(const std::vector<quarnel_m2::models::types::RenderSubmesh>& submeshes);

}  // namespace quarnel_world::sun::mesh
