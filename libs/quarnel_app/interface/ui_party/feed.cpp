/*
 * Tells the interface's script host about the player's group: the roster and saved instances as
 * snapshots, the party, raid and pet tokens, and events for what moved. feed_party collects its
 * reasons to run into a gate and returns while that is closed; otherwise it builds one FeedPass
 * and hands it to small steps, which compare the group with FedParty, the memory of what was last
 * passed on. The roster and the tokens go first, so that a script answering an event finds the new
 * state. Ready-check lines flow the other way, from the host to the chat log, ahead of the gate.
 */
#include "quarnel_app/interface/ui_party/feed.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_party/pass.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_party {

// The steps here reach the host for writing through this call, so that the gate's audit sees the
// label of a push before the host is edited. A new push should come this way too, with a label
// that names its cause.
quarnel_ui::script::UiScript& FeedPass::push(std::string_view label) const {
    ui_script::gate::audit(gate, kPartyFeed, label);
    return host.edit();
}

}  // namespace quarnel_app::ui_party

namespace quarnel_app::ui_party::feed {

namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::types::ScriptValue;

constexpr uint8_t kRaid = 1;
constexpr uint8_t kMasterLoot = 2;
constexpr uint8_t kSubGroupBits = 0x07;
constexpr uint8_t kAssistant = 0x80;
constexpr uint8_t kOnline = 0x01, kDead = 0x04;
constexpr size_t kRaidRows = 40;
constexpr size_t kPartySlots = 4;

const AreaTableCatalog* catalog_of(const PlaceTables& places) {
    return places.areas ? &(*places.areas)->catalog : nullptr;
}

// The name of the zone an area lies in (the area itself when it has no zone above it).
std::optional<std::string> zone_name(const AreaTableCatalog* areas, uint32_t area) {
    if (!areas) return std::nullopt;
    const auto name = areas->name(areas->top_zone(area).value_or(area));
    return name ? std::optional<std::string>(std::string(*name)) : std::nullopt;
}

// The ready-check lines the interface made, as system lines of the chat log; every pass, gate or no
// gate, since they are the interface's own output rather than news for it.
void move_ready_check_lines(engine::NonSendMut<UiScript>& host, engine::ResMut<ui_chat::feed::ChatLog>& chat) {
    // Taken without marking the host as changed, since this runs on every pass, mostly to find
    // nothing. For the same reason the chat log is opened for editing only once there is a line to
    // add.
    std::vector<std::string> lines = host.bypass_change_detection().take_ready_check_lines();
    if (lines.empty()) return;
    auto& log = chat.edit();
    for (std::string& line : lines)
        log.push_event(ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::System, std::move(line)));
}

// The party members' and the raid's rows, with the key "RAID_ROSTER_UPDATE" compares.
struct Roster {
    PartyState state;
    std::vector<RaidKey> key;
    // Pointers to the group's own entries, in party order: good for this pass only, never to be
    // kept in the memo.
    std::vector<const MemberEntry*> slots;
    std::vector<uint64_t> rows;  // the GUIDs of the raid rows
};

// The numbering of the interface: 0 is the player, 1 and up are the party slots, so the member at
// slots[2] gives 3. Nothing is returned for GUID 0 or for somebody outside the party, such as a
// raid member of another subgroup.
std::optional<uint32_t> party_index(const FeedPass& pass, const std::vector<const MemberEntry*>& slots,
                                    uint64_t guid) {
    if (guid == 0) return std::nullopt;
    if (pass.player && guid == pass.player_guid) return 0;
    const auto it = std::ranges::find(slots, guid, &MemberEntry::guid);
    if (it == slots.end()) return std::nullopt;
    return uint32_t(it - slots.begin() + 1);
}

// The player's own raid row.
RaidMemberInfo own_row(const FeedPass& pass, const PlaceTables& places) {
    // The caller must have checked that the player exists; pass.player is dereferenced without a
    // test.
    const ui_unit::ObjectFields& f = pass.player->fields;
    std::optional<std::string> zone;
    if (places.area && (*places.area)->id) zone = zone_name(catalog_of(places), *(*places.area)->id);
    return raid_roster(pass.names.cache->peek(pass.player_guid).value_or(""), pass.group, pass.player_guid,
                       pass.group.own_flags, f.unit_level().value_or(0), std::move(zone), true, f.unit_reads_dead(),
                       f.unit_class());
}

RaidMemberInfo member_row(const FeedPass& pass, const PlaceTables& places, const MemberEntry& m) {
    uint32_t level = 0;
    std::optional<std::string> zone;
    // Level and zone come from the member's stats, which may not have arrived: the level is then 0
    // and the zone empty.
    if (const auto it = pass.group.member_stats.find(m.guid); it != pass.group.member_stats.end()) {
        level = it->second.level.value_or(0);
        if (it->second.zone) zone = zone_name(catalog_of(places), *it->second.zone);
    }
    // The dead bit counts only together with the online bit: 0x05 reads as online and dead, 0x04
    // alone as offline and not dead.
    const bool online = (m.online & kOnline) != 0;
    const auto traits = pass.names.cache->player_traits(m.guid);
    return raid_roster(m.name, pass.group, m.guid, m.flags, level, std::move(zone), online,
                       online && (m.online & kDead) != 0,
                       traits ? std::optional<uint8_t>(traits->class_) : std::nullopt);
}

Roster build_roster(const FeedPass& pass, const PlaceTables& places) {
    const GroupState& group = pass.group;
    Roster out;
    out.slots = group.party_slots();
    PartyState& s = out.state;
    for (const MemberEntry* m : out.slots) s.members.push_back(PartyMemberInfo{m->name, m->guid});
    s.leader_guid = group.leader;
    s.own_guid = pass.player ? pass.player_guid : 0;
    // A leader who is not in the party slots also gives 0, the player's own index; leader_guid
    // tells the two cases apart.
    s.leader_index = party_index(pass, out.slots, group.leader).value_or(0);
    // Without loot settings the method 0xFF is looked up, which no case matches, so the text is
    // "group".
    s.loot_method = std::string(loot_method_text(group.loot ? group.loot->method : 0xFF));
    s.loot_threshold = group.loot ? group.loot->threshold : 0;
    // The master looter stays unset under the other methods, even if the group still names one.
    if (group.loot && group.loot->method == kMasterLoot && group.loot->master != 0)
        s.master_looter = party_index(pass, out.slots, group.loot->master);
    out.rows = members::raid_row_guids(group, pass.player != nullptr, pass.player_guid);
    if (group.group_type == kRaid) {
        // The player is not taken from the roster: the own row is built from the live object and
        // put first, the roster follows in its order.
        if (pass.player) s.raid.push_back(own_row(pass, places));
        for (const MemberEntry& m : group.roster) s.raid.push_back(member_row(pass, places, m));
    }
    // The key leaves out level, zone and death, so a member who gains a level changes the snapshot
    // but does not raise RAID_ROSTER_UPDATE.
    for (const RaidMemberInfo& r : s.raid) out.key.push_back(RaidKey{r.guid, r.rank, r.subgroup, r.online});
    return out;
}

void push_roster(const FeedPass& pass, FedParty& memo, const PartyState& state) {
    // Compares the whole state, so a pass opened by something else, say a faction table, does not
    // set the same roster again.
    if (memo.roster == state) return;
    pass.push("the roster snapshot").set_party(state);
    memo.roster = state;
}

void feed_party_pets(const FeedPass& pass, const std::vector<const MemberEntry*>& slots, FedParty& memo) {
    // Runs over the four slots whether filled or not. An empty one is fed with owner 0, so that
    // the token of a member who left is brought up to date as well.
    for (size_t i = 0; i < kPartySlots; ++i) {
        const uint64_t owner = i < slots.size() ? slots[i]->guid : 0;
        pets::PetView pet = pets::member_pet(pass, owner, pass.lookup.fields(owner), false);
        pets::feed_token(pass, memo.party_pets[i], fmt::format("partypet{}", i + 1), fmt::format("party{}", i + 1),
                         owner, std::move(pet));
    }
}

void feed_raid_pets(const FeedPass& pass, const std::vector<uint64_t>& rows, FedParty& memo) {
    // Grows the memos once to the full 40 rows; rows past the end of the raid are then fed with
    // owner 0, as with the party.
    if (memo.raid_pets.size() < kRaidRows) memo.raid_pets.resize(kRaidRows);
    for (size_t i = 0; i < kRaidRows; ++i) {
        const uint64_t owner = i < rows.size() ? rows[i] : 0;
        // The player's own pet is the pet feed's news; here it only has a token.
        const bool own = pass.player && owner == pass.player_guid;
        const ui_unit::ObjectFields* fields = own ? pass.player_fields() : pass.lookup.fields(owner);
        const std::string owner_token = fmt::format("raid{}", i + 1);
        pets::PetView pet = pets::member_pet(pass, owner, fields, true);
        pets::feed_token(pass, memo.raid_pets[i], fmt::format("raidpet{}", i + 1),
                         own ? std::nullopt : std::optional<std::string_view>(owner_token), owner, std::move(pet));
    }
}

// How many times a counter moved since it was seen; a counter below the value seen was restarted
// with the group state and counts from 0.
uint32_t moves_since(uint32_t now, uint32_t seen) { return now < seen ? now : now - seen; }

void fire_times(const FeedPass& pass, std::string_view label, const char* event, uint32_t times) {
    // One event for each move, not one for the batch: three lists that came in since the last pass
    // are heard as three events.
    for (uint32_t i = 0; i < times; ++i) pass.push(label).fire_event(event, {});
}

void group_lists(const FeedPass& pass, FedParty& memo) {
    const uint32_t now = pass.group.list_seq;
    // A new interface hears of the group once, however many lists came before.
    const uint32_t n = pass.reset ? (now != 0 ? 1 : 0) : moves_since(now, memo.seen.list);
    // Stored on a reset too, so that the next pass counts only the lists that come after it.
    memo.seen.list = now;
    fire_times(pass, "a group list", "PARTY_MEMBERS_CHANGED", n);
}

void leader_edge(const FeedPass& pass, FedParty& memo) {
    if (pass.group.leader == memo.leader) return;
    pass.push("the leader edge").fire_event("PARTY_LEADER_CHANGED", {});
    memo.leader = pass.group.leader;
}

void loot_edge(const FeedPass& pass, FedParty& memo) {
    if (pass.group.loot == memo.loot) return;
    pass.push("the loot-method edge").fire_event("PARTY_LOOT_METHOD_CHANGED", {});
    memo.loot = pass.group.loot;
}

// The server's lists and the key are two sources of one event. Lists take precedence: two lists
// that also changed the key fire twice, not three times. The key alone fires once, for instance
// when a member goes offline without a new list. The memo takes the new key in either case, or the
// same change would fire again on the next pass.
void raid_roster_updates(const FeedPass& pass, FedParty& memo, std::vector<RaidKey> key) {
    const uint32_t now = pass.group.raid_roster_seq;
    const uint32_t n = pass.reset ? 0 : moves_since(now, memo.seen.raid_roster);
    memo.seen.raid_roster = now;
    const bool key_moved = key != memo.raid_key;
    memo.raid_key = std::move(key);
    if (n > 0) fire_times(pass, "a raid roster list", "RAID_ROSTER_UPDATE", n);
    else if (key_moved) fire_times(pass, "the raid-roster edge", "RAID_ROSTER_UPDATE", 1);
}

void raid_target_board(const FeedPass& pass, FedParty& memo) {
    if (pass.group.raid_targets == memo.raid_targets) return;
    memo.raid_targets = pass.group.raid_targets;
    pass.push("the raid-target board edge").fire_event("RAID_TARGET_UPDATE", {});
}

// Follows two counters: one announces a check with READY_CHECK, the other starts a new round of
// answers. Unlike the list events, several moves between two passes count as one. The request must
// reach the host before the answers, since both can arrive in the same pass.
void ready_check(const FeedPass& pass, FedParty& memo) {
    const GroupState& group = pass.group;
    if (group.ready_check_seq != memo.seen.ready_check) {
        memo.seen.ready_check = group.ready_check_seq;
        if (!pass.reset) pass.push("the ready-check edge").fire_event("READY_CHECK", {});
    }
    if (group.ready_check_reset_seq != memo.seen.ready_check_reset) {
        memo.seen.ready_check_reset = group.ready_check_reset_seq;
        // A new round starts from the first answer again; without this, answers up to the old
        // count would be skipped.
        memo.answers_passed = 0;
        const bool leads = pass.player && pass.player_guid == group.leader;
        if (!pass.reset) pass.push("the ready-check edge").ready_check_request(leads);
    }
    // A new interface was never asked, so the answers already given would only repeat their lines.
    if (pass.reset) memo.answers_passed = group.ready_answers.size();
    // Passes on just the new tail: with 2 passed and 5 present, the answers at 2, 3 and 4 go out.
    for (size_t i = memo.answers_passed; i < group.ready_answers.size(); ++i) {
        const auto& [guid, ready] = group.ready_answers[i];
        pass.push("the ready-check edge").ready_check_answered(guid, ready);
    }
    memo.answers_passed = group.ready_answers.size();
}

void saved_instances(const FeedPass& pass, FedParty& memo, const PlaceTables& places) {
    const auto* maps = places.maps && (*places.maps).get().catalog ? (*places.maps).get().catalog.get() : nullptr;
    // Built anew on each pass because the names depend on the map catalogue. An entry for map 409
    // is listed as "409" while no name is found, and once one is, the list differs and is set
    // again.
    std::vector<SavedInstanceInfo> list;
    for (const RaidInstance& entry : pass.group.instances) {
        const auto name = maps ? maps->name(entry.map) : std::nullopt;
        list.push_back(SavedInstanceInfo{name ? std::string(*name) : fmt::format("{}", entry.map), entry.instance,
                                         entry.reset_time});
    }
    // The counter is tested besides the list, so that a fresh answer with the same contents still
    // fires the event.
    if (list == memo.instances && pass.group.instances_seq == memo.seen.instances) return;
    pass.push("the saved-instance edge").set_saved_instances(list);
    memo.instances = std::move(list);
    memo.seen.instances = pass.group.instances_seq;
    if (!pass.reset) pass.push("the saved-instance edge").fire_event("UPDATE_INSTANCE_INFO", {});
}

void invite_edge(const FeedPass& pass, FedParty& memo) {
    const auto& now = pass.group.invite_from;
    if (now == memo.invite) return;
    // A second invitation from another name fires a new request without a cancel in between. The
    // cancel fires whenever the name goes away, whatever the cause.
    if (now) pass.push("the invite edge").fire_event("PARTY_INVITE_REQUEST", {ScriptValue(*now)});
    else pass.push("the invite edge").fire_event("PARTY_INVITE_CANCEL", {});
    memo.invite = now;
}

// Whether the player's store, a roster member's, a member's pet's or, in a raid, the player's own
// pet's changed since the last pass.
bool stores_moved(const pets::Lookup& lookup, const pets::ChangedStores& changed, const GroupState& group,
                  const SelfStore& self) {
    const ui_unit::ObjectFields* player_fields = nullptr;
    uint64_t player = 0;
    // The query may be empty before the player exists; the own-pet test at the end is then
    // skipped.
    if (self.begin() != self.end()) {
        const auto [entity, store, guid] = *self.begin();
        if (changed.contains(entity)) return true;
        player_fields = &store.fields;
        player = guid.value;
    }
    const auto* index = lookup.guid_index();
    for (const MemberEntry& m : group.roster) {
        const auto entity = index ? index->find(m.guid) : std::nullopt;
        if (entity && changed.contains(*entity)) return true;
        if (pets::store_changed(lookup, changed, group, m.guid, lookup.fields(m.guid))) return true;
    }
    // Outside a raid the player's own pet has no token in this feed, so its changes need not open
    // the gate.
    return group.group_type == kRaid && player_fields &&
           pets::store_changed(lookup, changed, group, player, player_fields);
}

}  // namespace

// Method 3 and unknown values share the default, "group".
std::string_view loot_method_text(uint8_t method) {
    switch (method) {
    case 0: return "freeforall";
    case 1: return "roundrobin";
    case 2: return "master";
    case 4: return "needbeforegreed";
    default: return "group";
    }
}

RaidMemberInfo raid_roster(std::string name, const GroupState& group, uint64_t guid, uint8_t flags, uint32_t level,
                           std::optional<std::string> zone, bool online, bool dead, std::optional<uint8_t> class_id) {
    RaidMemberInfo row;
    row.name = std::move(name);
    if (const auto names = class_id ? ui_unit::class_names(*class_id) : std::nullopt) {
        row.class_name = std::string(names->first);
        row.class_file = std::string(names->second);
    }
    row.zone = std::move(zone);
    row.guid = guid;
    // Leadership outranks the assistant bit. Flags 0x83 give rank 1 and subgroup 3, but rank 2
    // when the GUID is the leader's.
    row.rank = guid == group.leader ? 2 : (flags & kAssistant) != 0 ? 1 : 0;
    row.subgroup = flags & kSubGroupBits;
    row.level = level;
    row.online = online;
    row.dead = dead;
    return row;
}

void feed_party(engine::Option<engine::NonSendMut<UiScript>> host, ui_unit::SnapshotTables tables,
                engine::Res<GroupState> group, pets::Lookup lookup, PartyStores stores, SelfStore self,
                engine::Option<engine::Res<target::relations::Factions>> factions, pets::Names names,
                PlaceTables places, engine::Local<ui_script::VmMemo<FedParty>> memo,
                engine::ResMut<ui_chat::feed::ChatLog> chat) {
    if (!host) return;
    // The memo belongs to one script host; reset is the sign that this is a new one, which the
    // steps use to hold back news that is old to it.
    auto [fed, reset] = memo->get_reset((*host).get());
    const qnet::FieldEdges edges = qnet::FieldEdges::collect(stores.fields);
    move_ready_check_lines(*host, chat);

    // The reasons are worked out one by one, not inside the gate's condition: a short-circuit
    // there would skip the updates of names_seen and area_seen, and the trace needs each value.
    const bool names_moved = fed.names_seen.changed(names.cache->generation, false);
    const std::optional<uint32_t> area = places.area ? (*places.area)->id : std::nullopt;
    // Two layers of optional: the outer one is empty before the first look, the inner one when
    // there is no area. A first pass without an area therefore still counts as a move.
    const bool area_moved = !fed.area_seen || *fed.area_seen != area;
    fed.area_seen = area;
    // Tested before the removals are read further down. That read stands ahead of the gate's
    // return so that they are used up on each pass.
    const bool removed = !stores.removed.is_empty();
    const bool factions_moved = factions && (*factions).is_changed();
    const bool areas_moved = places.areas && (*places.areas).is_changed();
    const bool maps_moved = places.maps && (*places.maps).is_changed();
    const bool index_moved = lookup.index && (*lookup.index).is_changed();
    const bool stores_changed = stores_moved(lookup, stores.changed, *group, self);
    ui_script::gate::trace(kPartyFeed, {{"vm_reset", reset},
                                        {"names", names_moved},
                                        {"area", area_moved},
                                        {"group", group.is_changed()},
                                        {"index", index_moved},
                                        {"stores", stores_changed},
                                        {"removed", removed},
                                        {"factions", factions_moved},
                                        {"areas", areas_moved},
                                        {"maps", maps_moved}});
    (void)stores.removed.read();
    // Whatever the steps below read has to be covered by a term here. News from a source without
    // one would wait until something else opened the gate.
    const ui_script::gate::Gate gate(reset || names_moved || area_moved || group.is_changed() || index_moved ||
                                     stores_changed || removed || factions_moved || areas_moved || maps_moved);
    if (gate.closed()) return;

    const qnet::ObjectStore* player = nullptr;
    uint64_t player_guid = 0;
    if (self.begin() != self.end()) {
        const auto [entity, store, guid] = *self.begin();
        player = &store;
        player_guid = guid.value;
    }
    const ui_unit::CreatureTypeSources creature_types = tables.creature_types(*names.cache);
    const FeedPass pass{*host,
                        gate,
                        edges,
                        reset,
                        *group,
                        lookup,
                        names,
                        tables.classes(),
                        creature_types,
                        player,
                        player_guid,
                        player ? ui_unit::faction_group(player->fields,
                                                        ui_unit::catalog_of(factions ? &(*factions).get() : nullptr))
                               : std::nullopt};

    // The order matters: snapshot and tokens before the events, and roster.key is moved out only
    // after the state, slots and rows have been used.
    Roster roster = build_roster(pass, places);
    push_roster(pass, fed, roster.state);
    members::feed_party_tokens(pass, roster.slots, fed.members);
    feed_party_pets(pass, roster.slots, fed);
    members::feed_raid_tokens(pass, roster.rows, fed.members);
    feed_raid_pets(pass, roster.rows, fed);
    group_lists(pass, fed);
    leader_edge(pass, fed);
    loot_edge(pass, fed);
    raid_roster_updates(pass, fed, std::move(roster.key));
    raid_target_board(pass, fed);
    ready_check(pass, fed);
    saved_instances(pass, fed, places);
    invite_edge(pass, fed);
}

}  // namespace quarnel_app::ui_party::feed
