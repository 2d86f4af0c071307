// WMO placements: the props of the selected doodad sets, the liquid kind of a group's liquid code,
// the groups whose light lists name a light, and the spawn of one WMO with its portal instance,
// parts, liquids, colliders and lights.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/handle.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_world::placements {

// Set 0 always (when the WMO has sets), plus the placement's own set when it is valid and not 0;
// each set's definitions from its start, at most its count, never past the list; empty names are
// skipped. `load` requests a prop's M2 by its asset path.
std::vector<terrain::PlacementProp> resolve_wmo_doodads(
    const quarnel_assets::wmo::WmoModel& wmo, const terrain::PlacementTransform& placement, uint16_t doodad_set,
    const std::function<engine::UntypedHandle(const std::string& url)>& load);

// The liquid kind byte (0 Still, 1 Rapids, 2 Ocean, 3 Magma, 4 Slime) of a group's liquid code
// (low four bits), none where the code names no liquid.
std::optional<uint8_t> group_liquid_kind(uint32_t code);

// For light `light`, the groups (ascending) whose light-reference lists contain it.
std::vector<uint16_t> light_rooms(const quarnel_assets::wmo::WmoModel& wmo, size_t light);

// The WMO has portals (both its portal list and its portal-reference list): only then are its
// parts tied to the portal flood's verdict.
bool has_portal_lists(const quarnel_assets::wmo::WmoModel& wmo);

}  // namespace quarnel_world::placements
