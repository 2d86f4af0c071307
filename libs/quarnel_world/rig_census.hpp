// The palette census: with QUARNEL_RIG_CENSUS set, one line at a fixed period showing how full the
// skinning palette is, which rigs hold slots, how their bone counts spread, the refusals since the
// last line and the live light-probe slots.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_world::rig_palette {

// What the census reads of other subsystems: whether a rig's entity is a world unit, and the
// light probes' live and peak slot counts. Absent, no rig counts as a unit and probes show 0.
struct RigCensusInputs {
    std::function<bool(const engine::World&, engine::Entity)> is_unit;
    std::function<std::pair<uint64_t, uint64_t>(const engine::World&)> probes;
};

// The period from QUARNEL_RIG_CENSUS (read once): none when unset, 5 s when it does not parse.
std::optional<float> rig_census_every();
std::optional<float> parse_census_period(const char* value);

// The census line when it is due at `now` (the next time is then advanced by the period), with
// `denied` reset after it.
std::optional<std::string> census_rig_palettes(engine::World& w, float now, float& next, std::optional<float> period);

}  // namespace quarnel_world::rig_palette
