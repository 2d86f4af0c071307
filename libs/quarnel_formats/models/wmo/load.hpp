// A whole WMO from the game data, root and every group file, as one list of render submeshes; and
// the lookup of one top-level chunk.
#pragma once

#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::models::wmo {

// Group i of a root: the lower-cased root path without ".wmo", "_", i in at least three digits, ".wmo".
std::string wmo_group_path(std::string_view lower_root_path, uint32_t group);

engine::Result<std::vector<quarnel_m2::models::types::RenderSubmesh>> load_wmo(const chain::Chain& chain,
                                                                               std::string_view path);

// The data of the first top-level chunk whose tag (its stored bytes read as a little-endian u32)
// equals `tag`, clamped to the bytes.
std::optional<std::span<const uint8_t>> find_wmo_chunk(std::span<const uint8_t> bytes, uint32_t tag);
// The answer views the bytes, so a temporary owner of them is refused.
template <class R>
    requires(!std::is_lvalue_reference_v<R> && !std::ranges::borrowed_range<R>)
std::optional<std::span<const uint8_t>> find_wmo_chunk(R&& owner, uint32_t tag) = delete;

}  // namespace quarnel_formats::models::wmo
