// The name plates: the synchronisation of the plate pool with the units the game side lists, the
// plate parts' construction, the click notes and the display-switch verbs of the interface.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/types.hpp"

struct lua_State;

namespace quarnel_ui::script::nameplate {

// Installs ShowNameplates, HideNameplates, ShowFriendNameplates and HideFriendNameplates.
Step install_verbs(lua_State* L);

// One synchronisation of the pool with the listed units; fires nothing, returns what to fire.
SyncEffects sync(model::Model& model, FrameHandle world_frame, const PlateMetrics& metrics,
                 std::span<const PlateState> units);

// A texture region of the owner in the layer, showing the file with the blend mode.
RegionHandle texture(model::Model& model, FrameHandle owner, uint8_t layer, std::string_view path,
                     types::BlendMode blend_mode);
// A font string of the owner in the OVERLAY layer with the plates' own font and the vertical
// justification.
RegionHandle font_string(model::Model& model, FrameHandle owner, uint8_t justify_v);

// Whether the frame is a plate frame of the pool, live or vacant.
[[nodiscard]] bool is_world_seated(const model::Model& model, FrameHandle frame);
// Whether the hit test passes over the frame: the veto is set and the frame is a plate frame.
[[nodiscard]] bool vetoes(const model::Model& model, FrameHandle frame);

// Records a click on a live plate for the game side; anything else is ignored. Called once the
// button's OnClick scripts have run, for clicks not delivered on a press.
void note_click(lua_State* L, ids::ScriptId frame_id, std::string_view button_name);

}  // namespace quarnel_ui::script::nameplate
