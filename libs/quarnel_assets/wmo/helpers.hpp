// Pure helpers of the WMO building loader, also used by the interior lighting: colour caps and
// raises of byte colours, which groups own and reference each doodad, the interior bases of
// doodads, and the resolution of liquid cells that several groups cover so each is drawn once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "quarnel_formats/liquid.hpp"
#include "quarnel_formats/models/wmo/root.hpp"

namespace quarnel_assets::wmo {

using FloatColour = std::array<float, 3>;

// Byte colours are packed red in the lowest byte, then green, then blue.
FloatColour cap96(uint32_t colour);
FloatColour floor112(uint32_t colour);
FloatColour floor168(uint32_t colour);
FloatColour floor_raise(uint32_t colour, uint32_t target);
uint32_t pack_colour(uint8_t r, uint8_t g, uint8_t b);

using GroupRefs = std::span<const std::vector<uint16_t>>;
// Per doodad: the lowest-numbered group that references it.
std::vector<std::optional<uint16_t>> modr_owners(size_t doodad_count, GroupRefs refs);
// Per doodad: every referencing group once, ascending, as a shared immutable list.
std::vector<std::shared_ptr<const std::vector<uint16_t>>> modr_refs(size_t doodad_count, GroupRefs refs);

struct DoodadBase {
    // Present only for a doodad with an interior base: its owner group's light references.
    std::optional<std::vector<uint16_t>> lights;
    FloatColour capped_colour{};  // meaningful only with `lights`
    FloatColour raised_colour{};
};

std::vector<DoodadBase> resolve_doodad_bases(std::span<const quarnel_formats::models::wmo::root::WmoDoodad> doodads,
                                             std::span<const std::optional<uint16_t>> owners,
                                             std::span<const std::shared_ptr<const std::vector<uint16_t>>> groups,
                                             std::span<const quarnel_formats::models::wmo::root::WmoGroupInfo> infos,
                                             std::span<const std::vector<uint16_t>> group_lights);

// Whether a liquid mesh's lists agree with its grid: W·H positions, (W−1)·(H−1) cells and
// indices that name existing vertices. The loader drops a liquid that fails.
bool liquid_is_consistent(const quarnel_formats::liquid::LiquidMesh& mesh);

// Gives each cell centre that several groups draw to the lowest-numbered of them, rebuilding the
// others' index lists; a mesh left without indices is removed.
void resolve_shared_liquid_cells(std::vector<std::optional<quarnel_formats::liquid::LiquidMesh>>& liquids);

}  // namespace quarnel_assets::wmo
