// The world's broadcasts as chat lines: defence news as a channel line in each held defence channel
// that concerns the attacked zone, server messages and the restricted-chat notice as System lines.
//
// Systems and where they run: load_server_messages once at start-up after the world asset set;
// feed_broadcasts every frame in the interface feed set, before the chat feed (which delivers the
// lines it queues).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/interface_tables.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::ui_chat::channels {
struct ChannelState;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_world::terrain {
struct CurrentArea;
}

namespace quarnel_app::ui_chat::broadcast {

// The numbered server message texts; absent when the table did not load.
struct ServerMessages {
    quarnel_formats::server_messages::ServerMessagesCatalog catalog;
};

// The names of the held channel slots, in slot order and whatever their state, that show defence
// news for the zone: every world-wide defence channel, and a zone-named one only while the player's
// zone is known and is that zone.
std::vector<std::string> defense_targets(const channels::ChannelState& state, uint32_t zone,
                                         std::optional<uint32_t> player_zone);
// One finished channel line with the text per defence target (the chat feed numbers it).
void push_channel_lines(feed::ChatLog& log, const channels::ChannelState& state, uint32_t zone,
                        std::optional<uint32_t> player_zone, std::string_view text);

void load_server_messages(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Takes the whole broadcast list into chat lines while a script host exists.
void feed_broadcasts(engine::ResMut<feed::ChatLog> log,
                     engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                     engine::Res<channels::ChannelState> state, engine::Option<engine::Res<area::AreaTableRes>> areas,
                     engine::Option<engine::Res<ServerMessages>> messages,
                     engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area);

}  // namespace quarnel_app::ui_chat::broadcast
