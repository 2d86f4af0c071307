/*
 * Turns the group state into unit views and pushes them to the interface one token at a time. Both
 * token loops build an optional view per slot, going through member_unit_state for roster members,
 * and hand it to feed_view, which compares it with the view kept in `FedMembers` and stays silent
 * when they are equal. An empty view clears its token, so the loops walk past the last member to
 * the end of the token range. The views depend only on their arguments; what lasts between passes
 * is in `FedMembers`.
 */
#include "quarnel_app/interface/ui_party/members.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/interface/ui_party/pass.hpp"
#include "quarnel_app/interface/ui_party/pets.hpp"
#include "quarnel_app/interface/ui_unit/feed.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_party::members {

namespace {

constexpr uint8_t kRaid = 1;
constexpr size_t kRaidRows = 40;
// Roster and statistics status bits.
constexpr uint8_t kOnline = 0x01, kPvp = 0x02, kDead = 0x04, kGhost = 0x08, kFreeForAll = 0x10;
// Every group member reads as friendly.
constexpr uint8_t kFriendly = 5;

// What every member view carries whatever it was made from.
void as_group_member(UnitState& view, const GroupState& group, const std::optional<std::string>& faction_group) {
    view.is_player = true;
    // Looked up by the view's own GUID, so the view must carry it before this runs.
    view.raid_target = group.raid_target_index(view.guid);
    view.faction_group = faction_group;
    view.reaction = kFriendly;
}

// A member out of view, from the statistics; its PvP team stays unknown (255), since 0 would name
// the Horde for a member whose race the client cannot see.
UnitState from_stats(uint64_t guid, const MemberStats* stats) {
    UnitState view;
    view.guid = guid;
    view.exists = true;
    // Without statistics the view still exists but holds little more than its GUID;
    // member_unit_state adds the name and the roster's flags.
    if (!stats) return view;
    // A missing status reads as 0, which makes the member offline, alive and no ghost here.
    const uint8_t status = stats->status.value_or(0);
    view.health = stats->health.value_or(0);
    view.max_health = stats->max_health.value_or(0);
    view.level = stats->level.value_or(0);
    view.power_type = stats->power_type.value_or(0);
    // The conversion depends on the power type, so view.power_type has to be filled in first.
    view.power = pets::shown_power(view.power_type, stats->power.value_or(0));
    view.max_power = pets::shown_power(view.power_type, stats->max_power.value_or(0));
    view.connected = (status & kOnline) != 0;
    view.ghost = (status & kGhost) != 0;
    view.dead = (status & kDead) != 0;
    return view;
}

// The result points into the group's statistics map and is meant for use within the pass; null
// means that none are held for this GUID.
const MemberStats* stats_of(const GroupState& group, uint64_t guid) {
    const auto it = group.member_stats.find(guid);
    return it == group.member_stats.end() ? nullptr : &it->second;
}

std::string numbered(std::string_view word, size_t n) { return fmt::format("{}{}", word, n); }

// Pushes a token's view when it differs from the one remembered, with the unit events of a view
// that is present, and remembers it.
void feed_view(const FeedPass& pass, std::string_view label, std::string_view token, std::optional<UnitState>& fed,
               std::optional<UnitState> view) {
    // Two empty views are equal too, so a token that stays unused costs no push.
    if (fed == view) return;
    pass.push(label).set_unit(token, view);
    // The new view is set before its events fire, and the old one is overwritten only afterwards,
    // because the transitions are found by comparing the two. A token that was empty passes null
    // as its old view.
    if (view) ui_unit::fire_transitions(pass.push(label), token, fed ? &*fed : nullptr, *view, pass.edges);
    fed = std::move(view);
}

std::optional<UnitState> roster_view(const FeedPass& pass, const MemberEntry& entry) {
    return member_unit_state(entry, stats_of(pass.group, entry.guid), pass.lookup.fields(entry.guid), pass.group,
                             pass.faction_group, pass.classes, pass.creature_types);
}

}  // namespace

UnitState member_unit_state(const MemberEntry& entry, const MemberStats* stats, const ObjectFields* fields,
                            const GroupState& group, const std::optional<std::string>& faction_group,
                            const ui_unit::ChrClasses* classes, const ui_unit::CreatureTypeSources& creature_types) {
    // The member's live fields win over its statistics, which are used only when `fields` is null.
    UnitState view = fields ? ui_unit::snapshot(*fields, entry.guid, entry.name, 0, classes, creature_types)
                            : from_stats(entry.guid, stats);
    view.name = entry.name;
    as_group_member(view, group, faction_group);
    // The roster's status byte has the last word on these flags.
    view.pvp_free_for_all = (entry.online & kFreeForAll) != 0;
    // These three are only ever switched on by the roster, unlike free-for-all, which it
    // overwrites. With a status of 0x05 (online and dead) the view becomes dead, while a PvP flag
    // it already had stays.
    view.pvp = view.pvp || (entry.online & kPvp) != 0;
    view.ghost = view.ghost || (entry.online & kGhost) != 0;
    view.dead = view.dead || (entry.online & kDead) != 0;
    return view;
}

UnitState player_row_state(const ObjectFields& fields, uint64_t guid, std::optional<std::string> name,
                           const GroupState& group, const std::optional<std::string>& faction_group,
                           const ui_unit::ChrClasses* classes, const ui_unit::CreatureTypeSources& creature_types) {
    UnitState view = ui_unit::snapshot(fields, guid, std::move(name), 0, classes, creature_types);
    as_group_member(view, group, faction_group);
    return view;
}

std::vector<uint64_t> raid_row_guids(const GroupState& group, bool player_known, uint64_t player) {
    std::vector<uint64_t> rows;
    if (group.group_type != kRaid) return rows;
    if (player_known) rows.push_back(player);
    for (const MemberEntry& m : group.roster) rows.push_back(m.guid);
    return rows;
}

// Must number the rows exactly as raid_row_guids does, without building the list. With the player
// known, row 1 is the player and row 3 is roster[1]; with the player unknown, row 3 is roster[2].
std::optional<uint64_t> raid_row_guid(const GroupState& group, bool player_known, uint64_t player, uint32_t row) {
    if (row == 0 || group.group_type != kRaid) return std::nullopt;
    size_t i = row - 1;
    if (player_known) {
        if (i == 0) return player;
        --i;
    }
    if (i >= group.roster.size()) return std::nullopt;
    return group.roster[i].guid;
}

void feed_party_tokens(const FeedPass& pass, const std::vector<const MemberEntry*>& slots, FedMembers& fed) {
    const auto* index = pass.lookup.guid_index();
    for (size_t i = 0; i < fed.party.size(); ++i) {
        const MemberEntry* member = i < slots.size() ? slots[i] : nullptr;
        const std::string token = numbered("party", i + 1);
        std::optional<UnitState> view;
        if (member) view = roster_view(pass, *member);
        feed_view(pass, "a party-token snapshot", token, fed.party[i], std::move(view));

        // A member who joins, leaves or changes slots only updates the record: the group list's
        // "PARTY_MEMBERS_CHANGED" tells of that.
        const uint64_t guid = member ? member->guid : 0;
        // An empty slot is recorded as GUID 0 and absent; without a GUID index every member counts
        // as absent.
        const SlotPresence now{guid, member && index && index->find(guid).has_value()};
        SlotPresence& last = fed.presence[i];
        if (now == last) continue;
        // An edge needs the same member in the slot before and after. If member A in view gives
        // way to member B out of view, nothing fires, and on a reset pass the record is brought up
        // to date silently.
        if (last.guid == guid && guid != 0 && !pass.reset)
            pass.push("a party-slot presence edge")
                .fire_event(now.present ? "PARTY_MEMBER_ENABLE" : "PARTY_MEMBER_DISABLE",
                            {quarnel_ui::script::types::ScriptValue(fmt::format("{}", i + 1))});
        last = now;
    }
}

void feed_raid_tokens(const FeedPass& pass, const std::vector<uint64_t>& rows, FedMembers& fed) {
    // Only ever grows, so views remembered from earlier passes survive; the added entries are
    // empty, like tokens never fed.
    if (fed.raid.size() < kRaidRows) fed.raid.resize(kRaidRows);
    // Runs over all 40 tokens whatever the row count: when a raid shrinks from 12 rows to 10,
    // "raid11" and "raid12" get an empty view and are cleared. Rows beyond 40 have no token.
    for (size_t i = 0; i < kRaidRows; ++i) {
        std::optional<UnitState> view;
        if (i < rows.size()) {
            const uint64_t guid = rows[i];
            // The player's row is built from the player's own object and not looked up in the
            // roster, which raid_row_guids lists separately after it.
            if (pass.player && guid == pass.player_guid) {
                view = player_row_state(pass.player->fields, guid, pass.names.cache->peek(guid), pass.group,
                                        pass.faction_group, pass.classes, pass.creature_types);
            } else {
                const auto& roster = pass.group.roster;
                const auto it = std::ranges::find(roster, guid, &MemberEntry::guid);
                // A GUID the roster doesn't hold leaves the view empty, which clears the token.
                if (it != roster.end()) view = roster_view(pass, *it);
            }
        }
        feed_view(pass, "a raid-token snapshot", numbered("raid", i + 1), fed.raid[i], std::move(view));
    }
}

}  // namespace quarnel_app::ui_party::members
