// Unit tooltips and the tooltips of the world's mouse-over: the builder that turns a unit snapshot
// into lines, the health bar under a unit tooltip and its refresh when a new snapshot of the shown
// unit arrives. The host's world_tooltip_* operations drive the frame named GameTooltip with them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/tooltip_unit/tint.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::unit {
struct UnitState;
}  // namespace quarnel_ui::script::unit

namespace quarnel_ui::script::tooltip_unit {

// How far below the player a unit's level must lie to count as grey: the table by the player's
// level in steps of five (4 for 0-9 up to 12 from 60 on; 12 from level 100).
uint32_t gray_level(uint32_t player_level);

// The text of the level line ("??", a decimal level, the kind and rank words filled into the
// TOOLTIP_UNIT_LEVEL* template), or none when the template is missing or does not fill.
std::optional<std::string> level_line(lua_State* L, const unit::UnitState& unit, uint32_t player_level);

// Fills the tooltip whose wrapper is at `self` with the unit the token names: true when a unit was
// shown, false when there is none (the tooltip is then cleared and hidden). Errors: the wrapper's,
// a line's.
std::expected<bool, LuaError> render_unit(lua_State* L, int self, std::string_view token);

// Sets the tooltip's "<name>StatusBar" to health out of max (max 0 counts as 1) and shows it; runs
// its OnValueChanged when the value moved. Nothing without a named tooltip or such a frame.
void update_bar(lua_State* L, widget::FrameHandle tooltip, uint32_t health, uint32_t max);

// The unit the tooltip shows (none for a guid of 0 or none). Nothing for a frame that is no tooltip.
void set_subject(model::Model& model, widget::FrameHandle tooltip, std::optional<uint64_t> guid);
// Marks the tooltip as showing the world mouse-over.
void set_world_owned(model::Model& model, widget::FrameHandle tooltip);

// After a snapshot was stored under `token`: the health bars of the tooltips showing that unit.
void on_unit_push(lua_State* L, std::string_view token);

}  // namespace quarnel_ui::script::tooltip_unit
