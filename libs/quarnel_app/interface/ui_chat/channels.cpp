/*
 * Keeps the numbered channel slots and the records that go with them. The name is the key:
 * find_slot looks it up, and the number is only derived from the slot's position. Typed numbers go
 * the other way, through send_target and leave_target, while stamp_channel puts the number on
 * incoming lines. The ChatChannels rows decide whether a name is a zone channel, remembered as a
 * bit in zone_mask, or a custom one, remembered in the custom list. A zone channel left by hand
 * must be noted before its slot is freed, as that step looks the slot up. Ending a session resets
 * the slots and both walk records together.
 */
#include "quarnel_app/interface/ui_chat/channels.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"

namespace quarnel_app::ui_chat::channels {

using quarnel_bytes::ascii_iequals;

namespace {

// The index of the occupied slot holding the name.
std::optional<size_t> find_slot(const std::vector<std::optional<ChannelSlot>>& slots, std::string_view name) {
    // Empty entries are skipped and the first match wins.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] && ascii_iequals(slots[i]->name, name)) return i;
    return std::nullopt;
}

// Index 0 is channel 1; joined_name_at does the reverse, so the two must change together.
uint32_t number_at(size_t index) { return static_cast<uint32_t>(index + 1); }

// The mask bit of a ChatChannels id: ids 1 to 32 own one, any other none.
uint32_t mask_bit(uint32_t id) { return id >= 1 && id <= 32 ? 1u << (id - 1) : 0u; }

// The Joined slot of a number from 1.
std::optional<std::string> joined_name_at(const std::vector<std::optional<ChannelSlot>>& slots, int32_t number) {
    // The lower bound is tested first because a negative number cast to size_t would become huge.
    // With three entries, 0 and 4 both give none.
    if (number < 1 || static_cast<size_t>(number) > slots.size()) return std::nullopt;
    const std::optional<ChannelSlot>& slot = slots[static_cast<size_t>(number) - 1];
    // A Suspended or Renamed slot keeps its number but cannot be addressed by it until it is
    // Joined again.
    if (!slot || slot->state != SlotState::Joined) return std::nullopt;
    return slot->name;
}

}  // namespace

std::optional<uint32_t> ChannelState::claim_slot(std::string_view name) {
    // Looking for the name before any gap lets a rejoined channel keep its old number and prevents
    // a second slot for it. The stored spelling stays as it was.
    if (const auto at = find_slot(slots, name)) {
        slots[*at]->state = SlotState::Joined;
        return number_at(*at);
    }
    // With slots 1 and 3 taken and 2 emptied, a new name gets number 2.
    const auto gap = std::find_if(slots.begin(), slots.end(), [](const auto& slot) { return !slot.has_value(); });
    if (gap != slots.end()) {
        *gap = ChannelSlot{std::string(name), SlotState::Joined};
        return number_at(static_cast<size_t>(gap - slots.begin()));
    }
    // Tested only after the gap search, so a list of ten entries with an emptied one still accepts
    // a channel.
    if (slots.size() >= kMaxSlots) return std::nullopt;
    slots.emplace_back(ChannelSlot{std::string(name), SlotState::Joined});
    return number_at(slots.size() - 1);
}

std::optional<SlotState> ChannelState::slot_state(std::string_view name) const {
    const auto at = find_slot(slots, name);
    if (!at) return std::nullopt;
    return slots[*at]->state;
}

void ChannelState::confirm_slot(std::string_view name) {
    // Any state becomes Joined; a name without a slot is ignored rather than given one, unlike
    // claim_slot.
    if (const auto at = find_slot(slots, name)) slots[*at]->state = SlotState::Joined;
}

std::optional<uint32_t> ChannelState::suspend_slot(std::string_view name) {
    const auto at = find_slot(slots, name);
    if (!at) return std::nullopt;
    slots[*at]->state = SlotState::Suspended;
    return number_at(*at);
}

std::optional<uint32_t> ChannelState::rename_slot(std::string_view old_name, std::string_view new_name) {
    const auto at = find_slot(slots, old_name);
    if (!at) return std::nullopt;
    ChannelSlot& slot = *slots[*at];
    slot.name = std::string(new_name);
    // The old state is read and replaced in one step: Suspended becomes Joined, while Joined and
    // Renamed both end as Renamed.
    slot.state = slot.state == SlotState::Suspended ? SlotState::Joined : SlotState::Renamed;
    return number_at(*at);
}

std::optional<uint32_t> ChannelState::free_slot(std::string_view name) {
    const auto at = find_slot(slots, name);
    if (!at) return std::nullopt;
    // Empties the entry but does not erase it, since erasing would shift the numbers of all later
    // channels.
    slots[*at].reset();
    return number_at(*at);
}

std::optional<uint32_t> ChannelState::number_of(std::string_view name) const {
    const auto at = find_slot(slots, name);
    if (!at) return std::nullopt;
    return number_at(*at);
}

std::optional<std::string> ChannelState::send_target(std::string_view text) const {
    // Text that reads as 0, such as a channel name, gives none here, because slot numbers start at
    // 1.
    return joined_name_at(slots, quarnel_ui::script::cvars::sstr_to_int(text));
}

std::optional<std::string> ChannelState::leave_target(std::string_view text) const {
    const int32_t number = quarnel_ui::script::cvars::sstr_to_int(text);
    // "Trade" reads as 0 and is returned unchanged, even if no slot holds it. "2" gives the name
    // in slot 2 if that is Joined, and a number beyond the list gives none.
    if (number == 0) return std::string(text);
    return joined_name_at(slots, number);
}

std::vector<std::optional<std::string>> ChannelState::names() const {
    std::vector<std::optional<std::string>> out;
    out.reserve(slots.size());
    // Gaps are kept as none so that an entry's position still gives its channel number; iter_names
    // drops them, so its positions do not.
    for (const auto& slot : slots) out.push_back(slot ? std::optional<std::string>(slot->name) : std::nullopt);
    return out;
}

std::vector<std::string> ChannelState::iter_names() const {
    std::vector<std::string> out;
    for (const auto& slot : slots)
        if (slot) out.push_back(slot->name);
    return out;
}

void ChannelState::stamp_channel(event::ChatEvent& line) const {
    if (line.channel.empty()) return;
    const auto at = find_slot(slots, line.channel);
    if (!at) return;
    // The plain name is saved before line.channel is overwritten below, and the id lookup needs
    // that plain name too. A line for "Trade" in slot 2 ends with base "Trade", number 2 and
    // channel "2. Trade".
    line.channel_base = line.channel;
    line.zone_channel_id = zone_channel_id(line.channel);
    line.channel_number = number_at(*at);
    line.channel = fmt::format("{}. {}", line.channel_number, line.channel_base);
}

uint32_t ChannelState::zone_channel_id(std::string_view name) const { return channels.zone_channel_id(name); }

uint32_t ChannelState::note_zone_channel_joined(std::string_view name) {
    // Id 3 gives bit 0x4. A custom channel gives 0, which changes no mask and raises no warning.
    const uint32_t bit = mask_bit(zone_channel_id(name));
    if (zone_mask)
        *zone_mask |= bit;
    else if (bit != 0)
        engine::log::warn("chat: \"{}\" joined before the zone mask was seated — bit {:#x} dropped", name, bit);
    // The bit is returned even when no mask was there to take it, so a non-zero answer does not
    // prove that it was stored.
    return bit;
}

void ChannelState::note_zone_channel_left(std::string_view name) {
    // Call this before free_slot, or the name is no longer found and the bit stays set. For id 2 a
    // mask of 0x7 becomes 0x5; a custom channel has bit 0 and leaves the mask as it is.
    if (!zone_mask || !find_slot(slots, name)) return;
    *zone_mask &= ~mask_bit(zone_channel_id(name));
}

void ChannelState::note_custom_channel_joined(std::string_view name) {
    // Zone channels are remembered in the mask instead. Until the rows are loaded every name has
    // id 0 and would be listed here.
    if (zone_channel_id(name) != 0) return;
    if (std::any_of(custom.begin(), custom.end(), [&](const std::string& held) { return ascii_iequals(held, name); }))
        return;
    custom.emplace_back(name);
}

void ChannelState::note_custom_channel_left(std::string_view name) {
    std::erase_if(custom, [&](const std::string& held) { return ascii_iequals(held, name); });
}

std::optional<std::string> compose(const ChatChannelRow& row, std::string_view zone,
                                   std::optional<std::string_view> city) {
    const bool zone_named = (row.flags & kZoneNamed) != 0;
    const bool city_named = (row.flags & kCityNamed) != 0;
    // A row with both flags needs a zone name as well as a city, even though the city is what
    // fills its name.
    if ((zone_named && zone.empty()) || (city_named && !city)) return std::nullopt;
    // The empty fallback for the city is reached only by rows without the city flag, as the check
    // above has turned the others away.
    return row.joinable_name(zone, city.value_or(std::string_view()));
}

std::optional<std::string> city_name(const quarnel_formats::area_table::AreaTableCatalog* areas) {
    if (!areas) return std::nullopt;
    for (const auto& [id, row] : areas->rows())
        if ((row->flags & kAreaCityName) != 0) return row->name;
    return std::nullopt;
}

std::vector<ZoneChannelRow> zone_channel_catalog(std::span<const ChatChannelRow> rows, std::string_view zone,
                                                 std::optional<std::string_view> city, bool zone_is_city) {
    std::vector<ZoneChannelRow> out;
    out.reserve(rows.size());
    for (const ChatChannelRow& row : rows) {
        const bool available = (row.flags & kCityOnly) == 0 || zone_is_city;
        // A row that cannot be named yet is still added, with an empty name, so the catalogue
        // matches the rows one to one.
        out.push_back(ZoneChannelRow{row.shortcut, compose(row, zone, city), row.id, available});
    }
    return out;
}

void take_chat_channels(ChannelState& state, engine::Result<ChatChannelsCatalog> read) {
    // A failed read leaves state.channels as it was.
    if (!read) {
        engine::log::warn("chat: ChatChannels.dbc failed to load — no zone channels: {}", read.error().to_string());
        return;
    }
    // The count is logged before the rows are moved out on the next line.
    engine::log::info("chat: {} ChatChannels rows", read->rows.size());
    state.channels = std::move(*read);
}

void load_chat_channels(engine::ResMut<ChannelState> state,
                        engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets) return;
    const auto& chain = (*assets)->chain;
    // Reads through the chain are positioned reads that need no lock of their own.
    if (!chain) {
        // Sent through the same function as a failed read, so a missing chain gives the same
        // warning.
        take_chat_channels(*state, engine::fail("no archive chain"));
        return;
    }
    take_chat_channels(*state, quarnel_formats::chat_channels::load_chat_channels_catalog(*chain));
}

void seed_zone_channel_catalog(engine::World& world, quarnel_ui::script::UiScript& host) {
    const ChannelState* state = world.res<ChannelState>();
    if (!state || state->channels.rows.empty()) return;
    const area::AreaTableRes* areas = world.res<area::AreaTableRes>();
    const std::optional<std::string> city = city_name(areas ? &areas->catalog : nullptr);
    // The empty zone leaves zone-named rows without a name, and false marks the city-only rows
    // unavailable.
    host.set_zone_channel_catalog(zone_channel_catalog(state->channels.rows, {}, city, false));
}

void seed_channels(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                   engine::Res<ChannelState> state, engine::Local<ui_script::VmMemo<bool>> seeded) {
    // Returning before the memo is touched means an interpreter that appears later still gets its
    // list.
    if (!host) return;
    // Only a seeding counts as a change of the interpreter.
    if (!seeded->claim_session((*host).get().session())) return;
    (*host).edit().set_joined_channels(state->names());
}

void manual_join_or_leave(const ChannelState& state, quarnel_ui::script::UiScript* host, std::string_view name) {
    const ChatChannelRow* row = state.channels.row_for_name(name);
    // A custom channel has no row and stops here, as does any zone channel without the recruitment
    // flag.
    if (!row || (row->flags & kGuildRecruitment) == 0 || !host) return;
    if (host->reset_guild_recruitment_mode())
        engine::log::info("chat: manual \"{}\" — auto-join guild recruitment channel switched off", name);
}

void end_channel_session(ChannelState& state, ZoneChannelWalk& walk, GuildRecruitmentCascade& cascade,
                         quarnel_ui::script::UiScript* host) {
    // Clearing the list, unlike free_slot, drops the gaps as well, so the next session numbers its
    // channels from 1 again.
    state.slots.clear();
    // A fresh record also forgets the last planned zone, so the walk does not carry it into the
    // next session.
    walk = ZoneChannelWalk{};
    cascade = GuildRecruitmentCascade{};
    if (host) host->set_joined_channels({});
}

void end_session_channels(engine::ResMut<ChannelState> state, engine::ResMut<ZoneChannelWalk> walk,
                          engine::ResMut<GuildRecruitmentCascade> cascade,
                          engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host) {
    // Without a host the records are still reset; only the interface update is left out.
    end_channel_session(*state, *walk, *cascade, host ? &(*host).edit() : nullptr);
}

void end_session_channels_on_disconnect(engine::MessageReader<net::DisconnectedMessage> disconnects,
                                        engine::ResMut<ChannelState> state, engine::ResMut<ZoneChannelWalk> walk,
                                        engine::ResMut<GuildRecruitmentCascade> cascade,
                                        engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host) {
    if (disconnects.is_empty()) return;
    // Consuming all the messages makes several disconnections in one frame cause one reset, and
    // keeps them from causing another next frame.
    disconnects.mark_all_read();
    end_channel_session(*state, *walk, *cascade, host ? &(*host).edit() : nullptr);
}

}  // namespace quarnel_app::ui_chat::channels
