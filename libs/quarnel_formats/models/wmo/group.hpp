// One WMO group file read in the context of its root: the MOGP header values, the light and doodad
// reference lists, the vertex colours after the group's colour rule, and one render submesh per
// batch. The liquid grid and the floor triangles are in group_floors.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/models/wmo/group_floors.hpp"
#include "quarnel_formats/models/wmo/root.hpp"
#include "quarnel_m2/models/types.hpp"
#include "quarnel_wmo/wmo.hpp"

namespace quarnel_formats::models::wmo::group {

using quarnel_m2::models::types::RenderSubmesh;

struct WmoGroupHeader {
    uint32_t flags = 0;
    uint16_t portal_start = 0;
    uint16_t portal_count = 0;
    std::array<uint8_t, 4> fog_ids{};
    uint32_t group_liquid = 15;
    uint32_t group_id = 0;
};

std::optional<WmoGroupHeader> wmo_group_header(std::span<const uint8_t> bytes);
// The data of the first sub-chunk with the tag inside the first MOGP chunk.
std::optional<std::span<const uint8_t>> find_mogp_subchunk(std::span<const uint8_t> bytes, uint32_t tag);
// The answer views the bytes, so a temporary owner of them is refused.
template <class R>
    requires(!std::is_lvalue_reference_v<R> && !std::ranges::borrowed_range<R>)
std::optional<std::span<const uint8_t>> find_mogp_subchunk(R&& owner, uint32_t tag) = delete;
std::vector<uint16_t> wmo_group_light_refs(std::span<const uint8_t> bytes);
std::vector<uint16_t> wmo_group_doodad_refs(std::span<const uint8_t> bytes);

// One colour per vertex: the MOCV colours when they match the vertex count, or are one short (the
// last colour repeats); nothing otherwise.
std::optional<std::vector<quarnel_wmo::Color>> parallel_colors(const quarnel_wmo::WmoGroup& group);
// The parallel colours brightened near portals that open onto outdoor groups.
std::optional<std::vector<quarnel_wmo::Color>> fixed_colors(const quarnel_wmo::WmoGroup& group,
                                                            std::span<const uint8_t> group_bytes,
                                                            const root::WmoRoot& root);
// The same as stored bytes (blue, green, red, alpha); nothing for a file that is not a group.
std::optional<std::vector<std::array<uint8_t, 4>>> wmo_group_raw_colors(std::span<const uint8_t> bytes);
std::optional<std::vector<std::array<uint8_t, 4>>> wmo_group_fixed_colors(std::span<const uint8_t> bytes,
                                                                          const root::WmoRoot& root);

// One submesh per drawable batch; an empty list for bytes that are not a group.
engine::Result<std::vector<RenderSubmesh>> wmo_group_submeshes(std::span<const uint8_t> bytes,
                                                               const root::WmoRoot& root);

}  // namespace quarnel_formats::models::wmo::group
