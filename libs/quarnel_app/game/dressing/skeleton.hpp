// The skeleton instance of an attached unit (its pose, palette slots and global-sequence driver)
// and the label its model shows in pick and inspection data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/ecs/commands.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_world::rig_palette {
struct RigPalettes;
}
namespace quarnel_app::entities::display {
struct DisplayModel;
struct ModelHandle;
}  // namespace quarnel_app::entities::display

namespace quarnel_app::dressing {

// The pose built over the rig host and the palette slot reserved for it (0 when none was asked for
// or none was free). None for a model without inverse bind poses: nothing is written then.
std::optional<std::pair<quarnel_world::rig_anim::RigPose, uint16_t>> setup_skinned_instance(
    engine::Commands& cmds, quarnel_world::rig_palette::RigPalettes* palettes, engine::Entity unit, engine::Entity host,
    const entities::display::DisplayModel& display, bool allocate);

// The asset path the model was loaded from; empty for a model made in memory.
std::string display_label(const entities::display::ModelHandle& handle);

}  // namespace quarnel_app::dressing
