// Hands the interface's world-state frame the WorldStateUI rows of the current map and zone, each
// resolved against the current world-state values. Rows of type 0 show wherever their map and area
// apply; rows of type 1 (the defence readouts) only while the player holds a defence channel.
//
// feed_world_state_ui runs every frame after the interface input set, in every client state; it
// pushes only when the world-state values or the defence-channel answer changed since its last push
// into the same interpreter, and a new or reloaded interface is fed again.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/world_state_ui/resolve.hpp"

namespace quarnel_app::ui_chat::channels {
struct ChannelState;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::world_state_ui {

using quarnel_formats::world_state_ui::WorldStateUiCatalog;

struct WorldStateUiRes;

// Row types the frame shows.
inline constexpr uint32_t kAlwaysShown = 0;
inline constexpr uint32_t kDefenseShown = 1;

// Whether some held channel's name leads to a ChatChannels row that is both zone-named and a
// defence channel.
bool in_defense_channel(const ui_chat::channels::ChannelState& channels);

// The catalogue's rows that apply to the values' scope, in table order, each resolved; none while
// the scope is unknown.
std::vector<WorldStateUiView> shown_rows(const WorldStateUiCatalog& catalog, const world_state::WorldStates& values,
                                         bool in_defense_channel);

// The feed's own state: the defence-channel answer, and the (world-state change counter, answer)
// pair last pushed into an interpreter.
struct WorldStateUiFeed {
    bool in_defense_channel = false;
    ui_script::VmMemo<std::optional<std::pair<uint64_t, bool>>> pushed;
};

void feed_world_state_ui(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                         engine::Option<engine::Res<WorldStateUiRes>> catalog,
                         engine::Option<engine::Res<world_state::WorldStates>> values,
                         engine::Option<engine::Res<ui_chat::channels::ChannelState>> channels,
                         engine::Local<WorldStateUiFeed> feed);

}  // namespace quarnel_app::world_state_ui
