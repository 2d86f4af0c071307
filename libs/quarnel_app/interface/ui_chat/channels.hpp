// The chat channels the player is in, as the client numbers them, and the systems that keep that
// record and hand it to the interface.
//
// The server names a channel by its text name; the player and the interface address channels by
// number ("/1 hello", GetChannelName(1)). `ChannelState` holds up to ten numbered slots (a slot's
// number is its place in the list plus one; a left channel leaves an empty entry, so no other
// number shifts and the next claim reuses the first gap), the ChatChannels rows that say which names
// are zone channels, the custom channels joined by hand and the mask of zone channels the character
// wants. Channel names compare ignoring ASCII case everywhere.
//
// Systems and where they run:
// - load_chat_channels: once at start-up, after the world asset set.
// - seed_channels: every frame, in the interface feed set before the chat feed.
// - end_session_channels: on leaving the in-world state (beside the chat log's own clean-up).
// - end_session_channels_on_disconnect: every frame, first of the chain that goes on with the
//   zone channel walk and the guild recruitment cascade, after the area authority set.
// seed_zone_channel_catalog is called by the interface lifecycle while it prepares a new interface;
// manual_join_or_leave by the chat input for each join or leave the player types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_formats/interface_tables.hpp"
#include "quarnel_ui/script/channel/state.hpp"

namespace engine {
class World;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_formats::area_table {
class AreaTableCatalog;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_chat::channels {

using quarnel_formats::chat_channels::ChatChannelRow;
using quarnel_formats::chat_channels::ChatChannelsCatalog;
using quarnel_ui::script::channel::ZoneChannelRow;

inline constexpr size_t kMaxSlots = 10;

// ChatChannels flags.
inline constexpr uint32_t kZoneNamed = 0x2;        // the "%s" of the name takes a place name
inline constexpr uint32_t kCityOnly = 0x10;        // available only while the zone counts as a city
inline constexpr uint32_t kCityNamed = 0x20;       // the "%s" takes the city name, not the zone name
inline constexpr uint32_t kDefense = 0x10000;      // a defence channel
inline constexpr uint32_t kGuildRecruitment = 0x20000;
// AreaTable flags.
inline constexpr uint32_t kAreaCityName = 0x200;  // the area whose name is the city name
inline constexpr uint32_t kZoneIsCity = 0x8;      // a zone that counts as a city

struct ChannelSlot {
    std::string name;  // as the server spells it
    SlotState state = SlotState::Joined;
    bool operator==(const ChannelSlot&) const = default;
};

struct ChannelState {
    // At most kMaxSlots entries; none is an emptied slot that keeps its place.
    std::vector<std::optional<ChannelSlot>> slots;
    // ChatChannels.dbc in file order; empty until loaded (every name is then a custom channel).
    ChatChannelsCatalog channels;
    // Custom (non-zone) channels joined by hand, in joining order, no two equal but for case.
    std::vector<std::string> custom;
    // Bit (id - 1): the zone channel of ChatChannels id `id` (1 to 32) is wanted. None until the
    // character's chat settings seat it; nothing is recorded before that.
    std::optional<uint32_t> zone_mask;

    // The slot with the name becomes Joined and answers its number; else the first empty entry,
    // else a new entry while there are fewer than ten, takes {name, Joined}. None when all ten are
    // taken (nothing changes).
    std::optional<uint32_t> claim_slot(std::string_view name);
    [[nodiscard]] std::optional<SlotState> slot_state(std::string_view name) const;
    void confirm_slot(std::string_view name);
    // The following answer the slot's number, none (and no change) when no slot has the name.
    std::optional<uint32_t> suspend_slot(std::string_view name);
    // The slot takes the new name: Joined when it was Suspended, otherwise Renamed.
    std::optional<uint32_t> rename_slot(std::string_view old_name, std::string_view new_name);
    std::optional<uint32_t> free_slot(std::string_view name);
    [[nodiscard]] std::optional<uint32_t> number_of(std::string_view name) const;

    // The text read as a leading integer; the name of that slot when it is occupied and Joined.
    [[nodiscard]] std::optional<std::string> send_target(std::string_view text) const;
    // As send_target for a number other than 0; a text reading 0 (a name) is answered as it stands.
    [[nodiscard]] std::optional<std::string> leave_target(std::string_view text) const;

    // One entry per slot entry, in order: its name or none.
    [[nodiscard]] std::vector<std::optional<std::string>> names() const;
    // The names of the occupied slots in order.
    [[nodiscard]] std::vector<std::string> iter_names() const;

    // A line in a channel some slot holds gets its base name, zone channel id, slot number and
    // "N. name" channel text; any other line is left as it is.
    void stamp_channel(event::ChatEvent& line) const;

    // The ChatChannels id of a name (0: a custom channel).
    [[nodiscard]] uint32_t zone_channel_id(std::string_view name) const;
    // The name's mask bit (0 outside ids 1 to 32), set in the seated mask. Before seating a non-zero
    // bit is dropped with a warning.
    uint32_t note_zone_channel_joined(std::string_view name);
    // Clears the name's bit while a slot still holds the name and the mask is seated: the player
    // left it by hand, so the zone walk does not join it again.
    void note_zone_channel_left(std::string_view name);
    // Appends a custom channel (id 0) not yet listed.
    void note_custom_channel_joined(std::string_view name);
    // Removes every listed entry of the name.
    void note_custom_channel_left(std::string_view name);
};

// The zone channel walk's record (run by the walk itself): the zone it last planned for, the zone
// of the latest frame, and whether the player entered the world this session.
struct ZoneChannelWalk {
    std::optional<uint32_t> last_zone;
    std::optional<uint32_t> current_zone;
    bool armed = false;
    bool operator==(const ZoneChannelWalk&) const = default;
};

// The guild recruitment cascade's record: the local player's last seen guild and pending work.
struct GuildRecruitmentCascade {
    std::optional<uint32_t> last_guild;
    bool pending = false;
    bool operator==(const GuildRecruitmentCascade&) const = default;
};

// The name a row is joined under here: none for a zone-named row without a zone name or a
// city-named row without a city; a zone-named row fills its "%s" (with the city for a city-named
// row); any other row keeps its name.
std::optional<std::string> compose(const ChatChannelRow& row, std::string_view zone,
                                   std::optional<std::string_view> city);
// The name of the first area (in the table's order) flagged as the city name; none without one.
std::optional<std::string> city_name(const quarnel_formats::area_table::AreaTableCatalog* areas);
// One catalogue row per ChatChannels row, in order; city-only rows are available in a city alone.
std::vector<ZoneChannelRow> zone_channel_catalog(std::span<const ChatChannelRow> rows, std::string_view zone,
                                                 std::optional<std::string_view> city, bool zone_is_city);

// Takes a ChatChannels read: the rows on success (logged with their count), a warning and no rows
// on failure.
void take_chat_channels(ChannelState& state, engine::Result<ChatChannelsCatalog> read);
void load_chat_channels(engine::ResMut<ChannelState> state,
                        engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Hands a new interface the catalogue for no zone yet (the zone walk refreshes it once the zone is
// known); nothing without ChannelState or its rows.
void seed_zone_channel_catalog(engine::World& world, quarnel_ui::script::UiScript& host);

// Hands each new interpreter the joined channels once.
void seed_channels(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                   engine::Res<ChannelState> state, engine::Local<ui_script::VmMemo<bool>> seeded);

// A join or leave the player asked for by hand: the guild recruitment channel switches the
// interface's automatic recruitment mode off.
void manual_join_or_leave(const ChannelState& state, quarnel_ui::script::UiScript* host, std::string_view name);

// Empties the slots, disarms the zone walk, clears the recruitment cascade and hands the interface
// an empty channel list; the custom list, the mask and the rows stay.
void end_channel_session(ChannelState& state, ZoneChannelWalk& walk, GuildRecruitmentCascade& cascade,
                         quarnel_ui::script::UiScript* host);
void end_session_channels(engine::ResMut<ChannelState> state, engine::ResMut<ZoneChannelWalk> walk,
                          engine::ResMut<GuildRecruitmentCascade> cascade,
                          engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host);
// The same in a frame in which a disconnection arrived.
void end_session_channels_on_disconnect(engine::MessageReader<net::DisconnectedMessage> disconnects,
                                        engine::ResMut<ChannelState> state, engine::ResMut<ZoneChannelWalk> walk,
                                        engine::ResMut<GuildRecruitmentCascade> cascade,
                                        engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host);

}  // namespace quarnel_app::ui_chat::channels

namespace quarnel_app::ui_chat::edit {
// The channel record is also the chat input's: it resolves numbered targets through it.
using channels::ChannelSlot;
using channels::ChannelState;
}  // namespace quarnel_app::ui_chat::edit
