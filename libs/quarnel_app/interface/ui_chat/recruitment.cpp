/*
 * Works off a single pending flag that outlives the frame: a request taken from the script or a
 * changed guild id raises it, and the first frame able to settle the matter lowers it. Until then
 * guild_recruitment_cascade returns early and tries again on its next run. A guilded character
 * goes through cascade_leave, a guildless one claims a slot, gets the channel added to a window
 * and has a join sent; both paths end by telling the interface that its chat windows changed.
 */
#include "quarnel_app/interface/ui_chat/recruitment.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_chat::recruitment {

using channels::ChatChannelRow;

// With null commands nothing is sent, but the local note is still made, so the zone mask is right
// even without a connection.
void cascade_leave(channels::ChannelState& state, qnet::NetCommands* commands, std::string_view name) {
    if (commands) (void)commands->send(qnet::ClientCommand::make<qnet::ClientCommandKind::LeaveChannel>(std::string(name)));
    state.note_zone_channel_left(name);
}

void guild_recruitment_cascade(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                               engine::ResMut<channels::GuildRecruitmentCascade> cascade,
                               engine::ResMut<channels::ChannelState> state, engine::Res<channels::ZoneChannelWalk> walk,
                               engine::Option<engine::Res<area::AreaTableRes>> areas,
                               engine::Query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>> me,
                               engine::Option<engine::ResMut<qnet::NetCommands>> commands) {
    if (!host) return;
    quarnel_ui::script::UiScript& script = (*host).edit();
    // Moved into the pending flag before the player is looked up, so a request made while there is
    // no player object yet is kept.
    if (script.take_guild_recruitment_cascade()) cascade.edit().pending = true;

    auto player = me.begin();
    if (player == me.end()) return;
    const uint32_t guild = std::get<0>(*player).fields.player_guild_id();
    // The new id is stored at once, so one change raises the flag once; from here on the flag
    // alone carries the retries.
    if (cascade.get().last_guild != guild) {
        cascade.edit().last_guild = guild;
        cascade.edit().pending = true;
    }
    if (!cascade.get().pending) return;

    // The work waits for the zone, the character's zone mask and the tables.
    const auto* table = areas ? &(*areas).get().catalog : nullptr;
    const auto zone = walk->current_zone;
    const auto* zone_row = table && zone ? table->get(*zone) : nullptr;
    // Returns with the flag still raised, so the work resumes when the missing piece arrives.
    if (!state.get().zone_mask || !zone_row) return;

    // Mode 0 settles the request with nothing joined or left.
    if (script.guild_recruitment_mode() == 0) {
        cascade.edit().pending = false;
        return;
    }
    const bool guilded = guild != 0;
    // Also keeps the flag: a guildless character outside a capital is joined later, on the first
    // run that finds a capital zone.
    if (!guilded && (zone_row->flags & kAreaCapital) == 0) return;

    const auto& rows = state.get().channels.rows;
    const auto row = std::find_if(rows.begin(), rows.end(), [](const ChatChannelRow& r) {
        return (r.flags & channels::kGuildRecruitment) != 0;
    });
    const std::optional<std::string> city = channels::city_name(table);
    // Unlike the waits above this gives up, and a new request or guild change is needed to try
    // again.
    if (row == rows.end() || !city || city->empty()) {
        cascade.edit().pending = false;
        return;
    }
    // Name and id are copied out first, because row points into the channel state that is edited
    // below.
    const std::string name = row->joinable_name({}, *city);
    const uint32_t channel_id = row->id;
    qnet::NetCommands* sender = commands ? &(*commands).edit() : nullptr;
    channels::ChannelState& held = state.edit();

    if (guilded) {
        engine::log::info("chat: guild recruitment cascade — guilded, leaving \"{}\"", name);
        cascade_leave(held, sender, name);
    } else {
        engine::log::info("chat: guild recruitment cascade — unguilded in a capital, joining {}", name);
        if (const auto number = held.claim_slot(name)) {
            engine::log::debug("chat: {} registered as slot {}", name, *number);
            script.set_joined_channels(held.names());
        } else {
            engine::log::warn("chat: no free slot for {} — all {} are taken", name, channels::kMaxSlots);
        }
        script.register_chat_window_channel(0, name, channel_id);
        if (sender)
            (void)sender->send(qnet::ClientCommand::make<qnet::ClientCommandKind::JoinChannel>(name, std::string()));
    }
    script.fire_event("UPDATE_CHAT_WINDOWS", {});
    cascade.edit().pending = false;
}

}  // namespace quarnel_app::ui_chat::recruitment
