// Skybox rules: which named skybox the camera sees (the ghost light's, else the byte-wise smallest
// path among visible WMO groups flagged to show theirs), the fade payload of its parts, the parts'
// meshes in engine axes, and which parts hang rigidly on one spinning bone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/mesh.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_world::skybox {

inline constexpr uint32_t kShowSkybox = 0x40000;  // WMO group flag

// One placed WMO's offer: its model's skybox path, its groups' flags and this frame's visibility.
struct WmoOffer {
    std::string skybox;
    const std::vector<uint32_t>* group_flags = nullptr;
    const std::vector<bool>* visible = nullptr;
};
// The byte-wise smallest path among instances with a visible group flagged to show the skybox.
std::optional<std::string> wmo_skybox(const std::vector<WmoOffer>& offers);

// Positions and normals in engine axes, uvs and indices as they are.
engine::Mesh part_mesh(const quarnel_m2::models::types::RenderSubmesh& s);

// The bone every vertex hangs on with a first weight above 0.999, or none.
std::optional<uint16_t> rigid_bone(const quarnel_m2::models::types::RenderSubmesh& s);

}  // namespace quarnel_world::skybox
