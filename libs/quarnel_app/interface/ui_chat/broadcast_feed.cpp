/*
 * Turns the broadcasts queued in the chat log into chat lines in that same log. At start-up the
 * numbered server texts are loaded into a resource that only the Server case needs. Once a script
 * host exists, feed_broadcasts empties the queue, works out the player's zone once and handles the
 * items in order. Zone attacks and defence messages pass through defense_targets, which picks
 * channel names from ChannelState without changing it; the other kinds become System lines. An
 * item whose table, area name or text pattern is absent is dropped, because the queue has already
 * been emptied.
 */
#include "quarnel_app/interface/ui_chat/broadcast_feed.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/interface/ui_chat/away.hpp"
#include "quarnel_app/interface/ui_chat/broadcast.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_chat::broadcast {

using event::ChatEvent;
using event::ChatEventKind;
using quarnel_formats::area_table::AreaTableCatalog;

namespace {

// The zone an area belongs to: its parent when it has one, else the area itself.
uint32_t zone_of(const AreaTableCatalog& areas, uint32_t area) {
    // Climbs a single step: an area whose row has parent 40 gives 40, one with parent 0 gives
    // itself. An id without a row also comes back unchanged, so the caller still has a value to
    // compare.
    const auto* row = areas.get(area);
    return row && row->parent_id != 0 ? row->parent_id : area;
}

void push_system(feed::ChatLog& log, std::string text) {
    log.push_event(ChatEvent::text_only(ChatEventKind::System, std::move(text)));
}

}  // namespace

std::vector<std::string> defense_targets(const channels::ChannelState& state, uint32_t zone,
                                         std::optional<uint32_t> player_zone) {
    std::vector<std::string> out;
    for (const auto& slot : state.slots) {
        if (!slot) continue;
        // A custom channel has no ChatChannels row and so never receives defence news, whatever it
        // is called.
        const auto* row = state.channels.row_for_name(slot->name);
        if (!row || (row->flags & channels::kDefense) == 0) continue;
        const bool world_wide = (row->flags & channels::kZoneNamed) == 0;
        // An empty player_zone compares unequal to every zone, including 0, so an unknown position
        // leaves only the world-wide channels.
        if (world_wide || player_zone == zone) out.push_back(slot->name);
    }
    return out;
}

void push_channel_lines(feed::ChatLog& log, const channels::ChannelState& state, uint32_t zone,
                        std::optional<uint32_t> player_zone, std::string_view text) {
    for (std::string& target : defense_targets(state, zone, player_zone)) {
        ChatEvent line = ChatEvent::text_only(ChatEventKind::Channel, std::string(text));
        // The bare slot name has to go in here: stamp_channel finds the slot by this text and adds
        // the number itself.
        line.channel = std::move(target);
        log.push_event(std::move(line));
    }
}

void load_server_messages(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets) return;
    // Reads through the chain are positioned reads that need no lock of their own.
    const auto& chain = (*assets)->chain;
    // A null chain is turned into a failed result of the same type, so both kinds of failure leave
    // through the one check below.
    auto read = chain ? quarnel_formats::server_messages::load_server_messages_catalog(*chain)
                      : engine::Result<quarnel_formats::server_messages::ServerMessagesCatalog>(
                            engine::fail("no archive chain"));
    // On failure the resource is never inserted, and feed_broadcasts then drops each Server item
    // with a debug line.
    if (!read) {
        engine::log::warn("chat: ServerMessages.dbc failed to load: {}", read.error().to_string());
        return;
    }
    engine::log::info("chat: {} ServerMessages rows", read->messages.size());
    commands.insert_resource(ServerMessages{std::move(*read)});
}

void feed_broadcasts(engine::ResMut<feed::ChatLog> log,
                     engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                     engine::Res<channels::ChannelState> state, engine::Option<engine::Res<area::AreaTableRes>> areas,
                     engine::Option<engine::Res<ServerMessages>> messages,
                     engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area) {
    // Without a host the list stays queued, since the global texts can only be read from a script
    // host.
    if (log.get().broadcasts.empty() || !host) return;
    // Swapping the list out first means each item is handled once, and pushing lines into the log
    // cannot disturb the loop.
    const std::vector<Broadcast> taken = std::exchange(log.edit().broadcasts, {});
    const quarnel_ui::script::UiScript& script = (*host).get();
    const AreaTableCatalog* table = areas ? &(*areas).get().catalog : nullptr;
    std::optional<uint32_t> player_zone;
    // Stays empty when the area table, the current area or its id is absent; zone-named channels
    // then get no line.
    if (table && area && (*area)->id) player_zone = table->top_zone(*(*area)->id);

    feed::ChatLog& out = log.edit();
    const channels::ChannelState& held = state.get();
    for (const Broadcast& item : taken) {
        // A return inside the visitor ends only the current item; the loop goes on with the next.
        std::visit(
            [&](const auto& b) {
                using B = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<B, ZoneUnderAttack>) {
                    if (!table) return;
                    const std::optional<std::string> pattern = frames::global_text(script, "ZONE_UNDER_ATTACK");
                    if (!pattern) return;
                    const auto* row = table->get(b.area_id);
                    if (!row || row->name.empty()) {
                        engine::log::debug("chat: ZONE_UNDER_ATTACK for unknown area {}", b.area_id);
                        return;
                    }
                    push_channel_lines(out, held, zone_of(*table, b.area_id), player_zone,
                                       away::fill_one(*pattern, row->name));
                } else if constexpr (std::is_same_v<B, Defense>) {
                    // Without the table the id is used as sent. The player's zone is unknown in
                    // that case too, so only world-wide channels show the text.
                    const uint32_t zone = table ? zone_of(*table, b.zone_id) : b.zone_id;
                    push_channel_lines(out, held, zone, player_zone, b.text);
                } else if constexpr (std::is_same_v<B, Server>) {
                    if (!messages) {
                        engine::log::debug("chat: SMSG_SERVER_MESSAGE {} dropped: no catalog", b.message_type);
                        return;
                    }
                    push_system(out, (*messages)->catalog.compose(b.message_type, b.text));
                } else {
                    // This branch takes whatever the tests above did not match, today
                    // ChatRestricted alone. A new alternative in Broadcast needs its own branch,
                    // or it would show this notice.
                    if (auto text = frames::global_text(script, "ERR_CHAT_RESTRICTED")) push_system(out, std::move(*text));
                }
            },
            item);
    }
}

}  // namespace quarnel_app::ui_chat::broadcast
