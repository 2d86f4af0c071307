// The plate module's own steps, shared by its files: making a plate and applying a unit's state.
#pragma once

#include <cstddef>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"

namespace quarnel_ui::script::nameplate {

// Appends a new, hidden and vacant plate under the world frame; answers its index. The frames'
// visibility changes are appended to the list.
size_t create_plate(model::Model& model, FrameHandle world_frame, std::vector<FrameHandle>& visibility_changes);

// Writes what differs between the plate's previous state (every part when it has none) and the
// unit's state into the plate's frames and regions, collecting the events to fire. The plate's
// `state` is left for the caller.
void apply_state(model::Model& model, size_t index, FrameHandle world_frame, const PlateState& unit,
                 SyncEffects& effects);

}  // namespace quarnel_ui::script::nameplate
