/*
 * Turns a change of zone into leave and join commands and matching edits of the channel slots.
 * auto_join_zone_channels works out the zone and, once it has a name and differs from the last one
 * walked, has plan_walk list the steps and carry_out apply them. Planning only reads ChannelState,
 * and the steps own copies of the names, so they stay valid while slots are renamed. Within the
 * plan a slot is renamed, claimed or confirmed before the join for its name. Separately, the
 * interpreter gets a new catalogue when the zone's name or city flag changes.
 */
#include "quarnel_app/interface/ui_chat/zone_walk.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_chat::channels {

using quarnel_bytes::ascii_iequals;

namespace {

using Kind = WalkStep::Kind;

// The steps for one held zone channel slot.
void plan_slot(std::vector<WalkStep>& plan, const ChannelSlot& slot, const std::optional<std::string>& here,
               bool eligible) {
    // Only a Joined slot needs a leave command; in any other state the slot is edited locally
    // without one.
    const bool joined = slot.state == SlotState::Joined;
    // With no name for this place the slot keeps its old name and waits suspended. One that is
    // suspended already gets no steps.
    if (!here) {
        if (joined) plan.push_back(WalkStep::leave(slot.name));
        if (slot.state != SlotState::Suspended) plan.push_back(WalkStep::suspend(slot.name));
        return;
    }
    // The name still fits (ASCII case is ignored), so only eligibility can call for a step. A slot
    // in use and still eligible is left untouched, which avoids a needless leave and join.
    if (ascii_iequals(*here, slot.name)) {
        if (slot.state == SlotState::Suspended) {
            if (!eligible) return;
            plan.push_back(WalkStep::confirm(slot.name));
            plan.push_back(WalkStep::join(slot.name));
            return;
        }
        if (eligible) return;
        if (joined) plan.push_back(WalkStep::leave(slot.name));
        plan.push_back(WalkStep::suspend(slot.name));
        return;
    }
    // The slot holds another place's name. For a Joined slot "General - A" on arrival in B, the
    // steps are leave A, rename A to B, join B.
    if (joined) plan.push_back(WalkStep::leave(slot.name));
    if (eligible) {
        plan.push_back(WalkStep::rename(slot.name, *here));
        plan.push_back(WalkStep::join(*here));
    } else {
        // The old name stays on the suspended slot; the rename waits for a place where the channel
        // is eligible.
        plan.push_back(WalkStep::suspend(slot.name));
    }
}

// Without a command queue nothing is sent, yet carry_out still applies its slot edits.
void send(qnet::NetCommands* commands, qnet::ClientCommand command) {
    if (commands) (void)commands->send(std::move(command));
}

}  // namespace

std::vector<WalkStep> plan_walk(const ChannelState& state, const ZonePlace& place) {
    std::vector<WalkStep> plan;
    if (!state.zone_mask) return plan;
    const std::optional<std::string_view> city =
        place.city ? std::optional<std::string_view>(*place.city) : std::nullopt;
    // Rows whose channel some slot already holds (ids 1 to 32 only matter below).
    uint64_t present = 0;
    for (const auto& slot : state.slots) {
        if (!slot) continue;
        const ChatChannelRow* row = state.channels.row_for_name(slot->name);
        // A name that matches no channel row, such as a custom channel's, gets no steps.
        if (!row) continue;
        // Id 1 maps to bit 0 and id 32 to bit 31, so id 3 sets the value 4. The bit is set
        // whatever the slot's state, so a suspended slot also counts as held and the second loop
        // does not claim another for it.
        if (row->id >= 1 && row->id <= 32) present |= uint64_t{1} << (row->id - 1);
        const bool eligible = place.is_city || (row->flags & kCityOnly) == 0;
        plan_slot(plan, *slot, compose(*row, place.zone, city), eligible);
    }
    for (const ChatChannelRow& row : state.channels.rows) {
        // The mask is read for ids 1 to 32 only, and id 0 would make the shift count below
        // invalid.
        if (row.id < 1 || row.id > 32) continue;
        const uint64_t bit = uint64_t{1} << (row.id - 1);
        if ((*state.zone_mask & bit) == 0 || (present & bit) != 0) continue;
        const std::optional<std::string> here = compose(row, place.zone, city);
        if (!here) continue;
        // The claim must precede a suspend, which looks the slot up by this name. A city-only
        // channel met outside a city is thus claimed and suspended at once, without a join.
        plan.push_back(WalkStep::claim(*here));
        if (!place.is_city && (row.flags & kCityOnly) != 0)
            plan.push_back(WalkStep::suspend(*here));
        else
            plan.push_back(WalkStep::join(*here));
    }
    return plan;
}

bool carry_out(const std::vector<WalkStep>& plan, ChannelState& state, qnet::NetCommands* commands) {
    // Tracks whether the list of slot names changed, which the caller uses to refresh the
    // interpreter. Suspend and Confirm alter only a slot's state and so leave it false.
    bool changed = false;
    for (const WalkStep& step : plan) {
        switch (step.kind) {
        case Kind::Leave:
            engine::log::debug("chat: leaving zone channel \"{}\"", step.name);
            send(commands, qnet::ClientCommand::make<qnet::ClientCommandKind::LeaveChannel>(step.name));
            break;
        case Kind::Join:
            engine::log::debug("chat: joining zone channel \"{}\"", step.name);
            send(commands, qnet::ClientCommand::make<qnet::ClientCommandKind::JoinChannel>(step.name, std::string()));
            break;
        case Kind::Rename:
            if (const auto number = state.rename_slot(step.name, step.new_name)) {
                engine::log::debug("chat: zone channel slot {} renamed \"{}\" → \"{}\"", *number, step.name, step.new_name);
                changed = true;
            }
            break;
        case Kind::Claim:
            if (const auto number = state.claim_slot(step.name)) {
                engine::log::debug("chat: zone channel \"{}\" registered as slot {}", step.name, *number);
                changed = true;
            } else {
                engine::log::warn("chat: no free slot for zone channel \"{}\" — all {} are taken", step.name, kMaxSlots);
            }
            break;
        case Kind::Suspend:
            if (const auto number = state.suspend_slot(step.name))
                engine::log::debug("chat: zone channel slot {} (\"{}\") suspended — not eligible here", *number, step.name);
            break;
        case Kind::Confirm: state.confirm_slot(step.name); break;
        }
    }
    return changed;
}

void auto_join_zone_channels(engine::Option<engine::ResMut<qnet::NetCommands>> commands,
                             engine::ResMut<ChannelState> state,
                             engine::Option<engine::Res<area::AreaTableRes>> areas,
                             engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area,
                             engine::Option<engine::Res<player::Player>> player,
                             engine::Option<engine::Res<cinematic::Cinematic>> cinematic,
                             engine::ResMut<ZoneChannelWalk> walk,
                             engine::MessageReader<qnet::EnteredWorldMessage> entered,
                             engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                             engine::Local<ZoneCatalogMemo> memo) {
    // The walk does nothing until an entered-world message has armed it; reading all messages at
    // once makes several in one frame count as one.
    if (!entered.is_empty()) {
        entered.mark_all_read();
        if (!walk.get().armed) walk.edit().armed = true;
    }

    // The zone is known only while the player stands in the world in control of a body, outside a
    // cinematic and the hold after a world port, and the area is resolved.
    const quarnel_formats::area_table::AreaTableCatalog* table = areas ? &(*areas).get().catalog : nullptr;
    const bool placed = walk.get().armed && player && !(*player)->inactive && !(*player)->snap_hold &&
                        (!cinematic || !(*cinematic)->is_playing());
    std::optional<uint32_t> zone;
    ZonePlace place;
    bool named = false;
    if (placed && table && area && (*area)->id) {
        zone = table->top_zone(*(*area)->id);
        // A zone without a table row still becomes the current zone, but named stays false and no
        // walk starts.
        if (const auto* row = zone ? table->get(*zone) : nullptr) {
            place.zone = row->name;
            place.is_city = (row->flags & kZoneIsCity) != 0;
            named = true;
        }
    }
    // current_zone falls back to none while the place is unknown, whereas last_zone keeps the last
    // zone walked. Coming out of a cinematic in the same zone therefore plans nothing.
    if (walk.get().current_zone != zone) walk.edit().current_zone = zone;

    const ChannelState& held = state.get();
    quarnel_ui::script::UiScript* script = host ? &(*host).edit() : nullptr;
    if (!held.channels.rows.empty() && script) {
        auto [last, reset] = memo->get_reset_for(script);
        (void)reset;
        const std::pair<std::string, bool> now{place.zone, place.is_city};
        // An empty memo differs even from an empty zone name, so an interpreter without a
        // remembered pair gets its first catalogue here. This runs ahead of the early return
        // below, so it also works while the zone is unknown.
        if (last != now) {
            const std::optional<std::string> city = city_name(table);
            script->set_zone_channel_catalog(zone_channel_catalog(held.channels.rows, place.zone, city, place.is_city));
            last = now;
        }
    }

    // Returning here leaves last_zone as it was, so a zone reached before the mask is seated is
    // tried again on later frames.
    if (!named || !held.zone_mask || walk.get().last_zone == zone) return;
    place.city = city_name(table);
    const std::vector<WalkStep> plan = plan_walk(held, place);
    const bool changed =
        !plan.empty() && carry_out(plan, state.edit(), commands ? &(*commands).edit() : nullptr);
    if (changed && script) script->set_joined_channels(state.get().names());
    // Recorded even when the plan was empty, so the same zone is not planned again each frame.
    walk.edit().last_zone = zone;
}

}  // namespace quarnel_app::ui_chat::channels
