// The guild recruitment cascade: carries out the interface's automatic recruitment mode. A guildless
// character standing in a capital is put into the guild recruitment channel (and it is added to the
// first chat window); a guilded one is taken out of it. The work waits across frames until the zone,
// the zone mask and the tables are there, and starts again when the guild or the mode changes.
//
// guild_recruitment_cascade runs every frame right after the zone channel walk (auto_join_zone_channels),
// while in the world.
#pragma once

#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"

namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_chat::recruitment {

// The network session's types, named from the root: the chat's own server-handler module is also
// called `net`.
namespace qnet = ::quarnel_app::net;

// AreaTable flag of a capital.
inline constexpr uint32_t kAreaCapital = 0x100;

// Leaves the channel and clears its bit in the zone mask, so the zone walk does not join it again.
void cascade_leave(channels::ChannelState& state, qnet::NetCommands* commands, std::string_view name);

void guild_recruitment_cascade(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                               engine::ResMut<channels::GuildRecruitmentCascade> cascade,
                               engine::ResMut<channels::ChannelState> state, engine::Res<channels::ZoneChannelWalk> walk,
                               engine::Option<engine::Res<area::AreaTableRes>> areas,
                               engine::Query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>> me,
                               engine::Option<engine::ResMut<qnet::NetCommands>> commands);

}  // namespace quarnel_app::ui_chat::recruitment
