#include "quarnel_app/interface/combat_log/standing_lines.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/interface/combat_log/chat.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/net/session_world.hpp"

namespace quarnel_app::combat_log {

void write_standing_lines(engine::World& world, std::span<const quarnel_protocol::messages::FactionStanding> updates,
                          const net::Reputations& before) {
    // The chat plug-in that installs this makes the log; a world without it has nowhere to write.
    auto* log = world.res_mut<ui_chat::feed::ChatLog>();
    if (!log) return;
    chat::faction_standing(updates, before, world.res<target::relations::Factions>(), *log);
}

}  // namespace quarnel_app::combat_log
