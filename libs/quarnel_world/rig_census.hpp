// The palette census: with QUARNEL_RIG_CENSUS set, one line at a fixed period showing how full the
// skinning palette is, which rigs hold slots, how their bone counts spread, the refusals since the
// last line and the live light-probe slots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/fwd.hpp"

namespace quarnel_world::rig_palette {

// The period from QUARNEL_RIG_CENSUS (read once): none when unset, 5 s when it does not parse.
std::optional<float> rig_census_every();
std::optional<float> parse_census_period(const char* value);

// The census line when it is due at `now` (the next time is then advanced by the period), with
// `denied` reset after it. Rigs of entities with WorldUnit count as units; the probe counts are the
// light probes' table (PropProbes), 0/0 without it.
std::optional<std::string> census_rig_palettes(engine::World& w, float now, float& next, std::optional<float> period);

}  // namespace quarnel_world::rig_palette
