// The help system's per-frame systems: the feed that hands the interface the categories and fires
// its status and ticket events, and the drain that turns the interface's requests and Stuck calls
// into client messages. Both do nothing while the interface script host does not exist.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_gm_ticket/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_world::terrain {
struct CurrentMap;
}
namespace quarnel_app::player {
struct Player;
}

namespace quarnel_app::ui_gm_ticket {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;

// The served game's unstuck spell, cast on oneself by Stuck().
inline constexpr uint32_t kStuckSpell = 7355;
// The category ids a ticket may be filed under; a fixed bound, not the loaded table's size.
inline constexpr uint32_t kMaxCategory = 10;

void feed_gm_ticket(ScriptHost vm, engine::ResMut<GmTicketFeedState> fed, engine::Res<GmTicketState> state,
                    engine::Option<engine::Res<GmTicketCategories>> categories);
void drain_gm_ticket(ScriptHost vm, engine::ResMut<GmTicketState> state, Commands commands,
                     engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                     engine::Option<engine::Res<player::Player>> player);

}  // namespace quarnel_app::ui_gm_ticket
