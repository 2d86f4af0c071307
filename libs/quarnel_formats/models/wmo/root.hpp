// A WMO root file as the rest of the program places it: materials and texture names (through the
// chunk reader), doodad definitions and sets, per-group information, portals, fogs and the skybox.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_wmo/wmo.hpp"

namespace quarnel_formats::models::wmo::root {

struct WmoDoodad {
    std::string name;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{};  // quaternion x, y, z, w
    float scale = 1;
    std::array<uint8_t, 4> color{};   // red, green, blue, alpha
};

struct WmoGroupInfo {
    uint32_t flags = 0;
    std::array<float, 3> bounds_min{};
    std::array<float, 3> bounds_max{};
    bool interior = false;  // neither 0x08 nor 0x40 set
    bool has_flag_40000 = false;
};

struct WmoPortalInfo {
    uint16_t start_vertex = 0;
    uint16_t vertex_count = 0;
    std::array<float, 4> plane{};  // normal x, y, z, constant: n . p + d = 0 on the plane
};

struct WmoPortalRef {
    uint16_t portal_index = 0;
    uint16_t group_index = 0;  // the group on the other side
    int16_t side = 0;
};

struct WmoPortals {
    std::vector<std::array<float, 3>> vertices;
    std::vector<WmoPortalInfo> infos;
    std::vector<WmoPortalRef> refs;
};

struct WmoFog {
    uint32_t flags = 0;
    std::array<float, 3> position{};
    float inner_radius = 0;
    float outer_radius = 0;
    float fog_end = 0;
    float fog_start_factor = 0;
    uint32_t fog_color = 0;  // blue, green, red, alpha bytes
    float underwater_end = 0;
    float underwater_start_factor = 0;
    uint32_t underwater_color = 0;
};

struct WmoRoot {
    quarnel_wmo::ParsedWmo root;  // always the root variant after parse_wmo_root
    std::vector<WmoDoodad> doodads;
    std::vector<std::pair<uint32_t, uint32_t>> doodad_sets;  // (first doodad, count)
    std::vector<WmoGroupInfo> group_infos;
    WmoPortals portals;
    std::vector<WmoFog> fogs;
    std::optional<std::string> skybox;

    // The parsed root, or null when `root` holds a group.
    [[nodiscard]] const quarnel_wmo::WmoRoot* chunks() const { return std::get_if<quarnel_wmo::WmoRoot>(&root); }
    // Per material: diffuse red, green, blue / 255.
    [[nodiscard]] std::vector<std::array<float, 3>> material_diff_colors() const;
    [[nodiscard]] std::vector<uint32_t> material_ground_types() const;
};

engine::Result<WmoRoot> parse_wmo_root(std::span<const uint8_t> bytes);
WmoPortals parse_wmo_portals(std::span<const uint8_t> bytes);
std::vector<WmoFog> parse_wmo_fogs(std::span<const uint8_t> bytes);
std::vector<WmoGroupInfo> parse_wmo_group_infos(std::span<const uint8_t> bytes);
// The id under which WMOAreaTable rows are keyed (MOHD offset 0x20), 0 without one.
uint32_t wmo_root_id(std::span<const uint8_t> bytes);

}  // namespace quarnel_formats::models::wmo::root
