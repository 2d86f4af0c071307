/*
 * Turns the interface's queued party requests into client commands or into edits of a local test
 * group. drain_party takes the queue, builds one RequestContext for the batch and handles the
 * requests in order. For a synthetic group TestIntent runs first, and its Effect tells
 * apply_test_intent which counters to raise and whether the request must go on to Outbox, which
 * sends it. Both visitors share the helpers that resolve tokens, names and raid rows, so later
 * requests in a batch see the edits of earlier ones.
 */
#include "quarnel_app/interface/ui_party/requests.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <variant>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/ui_party/members.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_party {

namespace requests_detail {

namespace qnet = ::quarnel_app::net;
namespace party = quarnel_ui::script::party;
using qnet::ClientCommand;
using Kind = qnet::ClientCommandKind;

// Must match the position of "master" in the table of loot_method_id, as kGroupLoot must match
// "group".
constexpr uint8_t kMasterLoot = 2;
constexpr uint8_t kGroupLoot = 3;        // the method a threshold change keeps when there is none yet
constexpr uint32_t kLowestThreshold = 2;  // uncommon: the lowest quality a loot rule names
constexpr uint8_t kAssistant = 0x80;
// The low three bits of a flags byte hold the sub-group counted from 0, and kAssistant is the top
// bit; edits of one must preserve the other.
constexpr uint8_t kSubGroupBits = 0x07;
constexpr uint32_t kInviteTutorial = 17;

// The first roster entry of that name, ignoring ASCII case; const or not as the group is.
template <class Group>
auto roster_named(Group& g, std::string_view name) -> decltype(&g.roster.front()) {
    // The decltype above does not evaluate front(), so an empty roster simply yields null. The
    // result points into the roster vector and must not be used after entries are added or
    // removed.
    for (auto& m : g.roster)
        if (quarnel_bytes::ascii_iequals(m.name, name)) return &m;
    return nullptr;
}

// The unit a raid target request names: the player, the selection or a party slot.
std::optional<uint64_t> mark_guid(const GroupState& g, std::string_view token, const RequestContext& at) {
    // Both words can still yield none, when the player's object is unknown or nothing is selected.
    if (token == "player") return at.self;
    if (token == "target") return at.selected;
    if (const MemberEntry* m = member_for_token(g, token)) return m->guid;
    return std::nullopt;
}

// The master looter of a new loot rule: for master loot the named member, else the player (0 while
// unknown); nobody for the other methods.
uint64_t master_looter(const GroupState& g, uint8_t method, const std::optional<std::string>& name,
                       const RequestContext& at) {
    if (method != kMasterLoot) return 0;
    // A name that matches nobody falls through to the player instead of failing the request.
    if (name)
        if (const MemberEntry* m = roster_named(g, *name)) return m->guid;
    return at.self.value_or(0);
}

// The given threshold, else the current one raised to uncommon, else uncommon.
uint32_t loot_threshold(const GroupState& g, std::optional<uint32_t> given) {
    // A given value is taken unchanged; the floor applies to the current rule, so a stored 0
    // becomes 2 and a stored 4 stays 4.
    if (given) return *given;
    if (g.loot) return std::max<uint32_t>(g.loot->threshold, kLowestThreshold);
    return kLowestThreshold;
}

// One raid row: the player's own (no roster index) or a roster entry's. In a raid the rows are the
// player first, while the player's own object is known, then the roster in order; raid index n
// names row n. Outside a raid there are none.
struct RaidRow {
    uint64_t guid = 0;
    // Empty for the player's own row, whose flags live in own_flags and whose name comes from the
    // name cache.
    std::optional<size_t> roster_index;
};

// With the player known, n = 1 is the player and n = 3 is roster index 1; with the player unknown,
// n = 1 is roster index 0. The subtraction has no check of its own and relies on raid_row_guid
// giving none for an n outside the rows.
std::optional<RaidRow> raid_row(const GroupState& g, const RequestContext& at, uint32_t n) {
    const auto guid = members::raid_row_guid(g, at.self.has_value(), at.self.value_or(0), n);
    if (!guid) return std::nullopt;
    if (at.self && n == 1) return RaidRow{*guid, std::nullopt};
    return RaidRow{*guid, size_t(n - 1) - (at.self ? 1 : 0)};
}

// The name the server knows a row by; the player's own only once the name cache holds it.
std::optional<std::string> row_name(const GroupState& g, const RaidRow& row, const names::NameCache* names) {
    // The index is valid just for the roster the row was made from, so look up and use a row
    // without changing the roster in between.
    if (row.roster_index) return g.roster[*row.roster_index].name;
    return names ? names->peek(row.guid) : std::nullopt;
}

// Returns a reference into the group, so that sub-group edits treat the player's row and roster
// rows alike.
uint8_t& row_flags(GroupState& g, const RaidRow& row) {
    return row.roster_index ? g.roster[*row.roster_index].flags : g.own_flags;
}

// The GUID is passed by value because callers read it from the very entry that erase_if destroys.
void remove_member(GroupState& g, uint64_t guid) {
    std::erase_if(g.roster, [guid](const MemberEntry& m) { return m.guid == guid; });
    g.member_stats.erase(guid);
}

// ---- test groups ---------------------------------------------------------------------------------

enum class Effect : uint8_t {
    Sent,    // not handled locally: the server takes it
    Local,   // handled; it shows through its own counter
    Roster,  // handled; announced as a new group list
};

// Visitor that edits the test group in place. std::visit needs an overload for every request kind,
// so a new kind has to be given an Effect here and a command in Outbox.
struct TestIntent {
    GroupState& g;
    const RequestContext& at;

    Effect operator()(const party::AcceptGroup&) const { return Effect::Sent; }
    Effect operator()(const party::DeclineGroup&) const { return Effect::Sent; }
    Effect operator()(const party::InviteByName&) const { return Effect::Sent; }
    Effect operator()(const party::InviteToParty&) const { return Effect::Sent; }
    Effect operator()(const party::ConfirmReadyCheck&) const { return Effect::Sent; }

    Effect operator()(const party::LeaveParty&) const {
        g.leave_group();
        return Effect::Roster;
    }
    // The name field holds a unit token such as "party2" here, unlike PromoteByName, which carries
    // a player's name.
    Effect operator()(const party::UninviteFromParty& r) const {
        if (const MemberEntry* m = member_for_token(g, r.name)) remove_member(g, m->guid);
        return Effect::Roster;
    }
    Effect operator()(const party::PromoteToPartyLeader& r) const {
        if (const MemberEntry* m = member_for_token(g, r.name)) g.leader = m->guid;
        return Effect::Roster;
    }
    Effect operator()(const party::SetLootMethod& r) const {
        // The new rule is complete before it is assigned, so loot_threshold still reads the old
        // one. An unknown method leaves the loot rule alone.
        if (const auto id = loot_method_id(r.method))
            g.loot = LootRule{master_looter(g, *id, r.second, at), *id, uint8_t(loot_threshold(g, r.third))};
        return Effect::Roster;
    }
    Effect operator()(const party::SetLootThreshold& r) const {
        // Without a rule yet this makes one with master 0 and method 3; an existing rule keeps
        // both.
        g.loot = LootRule{g.loot ? g.loot->master : 0, g.loot ? g.loot->method : kGroupLoot, uint8_t(r.threshold)};
        return Effect::Roster;
    }
    Effect operator()(const party::SetRaidTarget& r) const {
        const auto guid = mark_guid(g, r.unit, at);
        if (!guid) return Effect::Local;
        // Request icons count from 1, and 0 means clear: the slot holding the unit's GUID is
        // emptied, if there is one.
        if (r.icon == 0) {
            if (const auto it = std::ranges::find(g.raid_targets, *guid); it != g.raid_targets.end()) *it = 0;
            return Effect::Local;
        }
        // Old marks go first so that a unit carries one icon; done after the write, this would
        // erase the new mark too. Moving GUID 50 from icon 1 to icon 3 empties slot 0 and fills
        // slot 2.
        std::ranges::replace(g.raid_targets, *guid, uint64_t{0});
        if (r.icon <= g.raid_targets.size()) g.raid_targets[r.icon - 1] = *guid;
        return Effect::Local;
    }
    Effect operator()(const party::ConvertToRaid&) const {
        // The same value that apply_test_intent tests to recognise a raid.
        g.group_type = 1;
        return Effect::Roster;
    }
    Effect operator()(const party::SetRaidSubgroup& r) const {
        if (r.group < 1 || r.group > 8) return Effect::Roster;
        if (const auto row = raid_row(g, at, r.index)) {
            uint8_t& flags = row_flags(g, *row);
            // Just the sub-group bits change: flags 0x82 with group 5 become 0x80 | 4 = 0x84, and
            // the assistant bit survives.
            flags = uint8_t((flags & ~kSubGroupBits) | ((r.group - 1) & kSubGroupBits));
        }
        return Effect::Roster;
    }
    Effect operator()(const party::SwapRaidSubgroup& r) const {
        const auto first = raid_row(g, at, r.index1);
        const auto second = raid_row(g, at, r.index2);
        if (!first || !second) return Effect::Roster;
        uint8_t& a = row_flags(g, *first);
        uint8_t& b = row_flags(g, *second);
        // Both sub-groups are read before either byte is written, or the second write would copy
        // back the first. 0x81 and 0x03 become 0x83 and 0x01; the same row given twice ends
        // unchanged.
        const uint8_t group_a = a & kSubGroupBits, group_b = b & kSubGroupBits;
        a = uint8_t((a & ~kSubGroupBits) | group_b);
        b = uint8_t((b & ~kSubGroupBits) | group_a);
        return Effect::Roster;
    }
    Effect operator()(const party::PromoteByName& r) const {
        if (const MemberEntry* m = roster_named(g, r.name)) g.leader = m->guid;
        return Effect::Roster;
    }
    Effect operator()(const party::SetAssistant& r) const {
        // Searches the roster alone, so the player's own_flags are never touched by this request.
        if (MemberEntry* m = roster_named(g, r.name))
            m->flags = r.promote ? uint8_t(m->flags | kAssistant) : uint8_t(m->flags & ~kAssistant);
        return Effect::Roster;
    }
    Effect operator()(const party::UninviteFromRaid& r) const {
        // The player's own row has no roster index and is left in place.
        if (const auto row = raid_row(g, at, r.index); row && row->roster_index) remove_member(g, row->guid);
        return Effect::Roster;
    }
    Effect operator()(const party::DoReadyCheck&) const {
        // The raised counter announces the new check and the old answers are dropped; being Local,
        // it does not count as a new group list.
        ++g.ready_check_reset_seq;
        g.ready_answers.clear();
        return Effect::Local;
    }
    Effect operator()(const party::RequestRaidInfo&) const {
        ++g.instances_seq;
        return Effect::Local;
    }
};

// ---- requests sent to the server -------------------------------------------------------------------

struct Outbox {
    // Reads go through get(); edit() is called just where an invitation is forgotten.
    engine::ResMut<GroupState>& group;
    const names::NameCache* names;
    qnet::NetCommands* commands;
    engine::Option<engine::MessageWriter<tutorial::TutorialEvent>>& tutorials;
    const RequestContext& at;

    // Builds a command of kind K from the fields in the order given. Without a command channel
    // nothing is sent, yet the caller's other effects, such as clearing invite_from, still happen.
    template <Kind K, class... A>
    void send(A&&... fields) const {
        // The writer thread gone: the command is dropped, as a closed connection drops everything.
        if (commands)
            [[maybe_unused]] const bool sent = commands->send(ClientCommand::make<K>(std::forward<A>(fields)...));
    }
    void invite(std::string name) const {
        if (tutorials) (*tutorials).write(tutorial::TutorialEvent::trigger(kInviteTutorial));
        send<Kind::GroupInvite>(std::move(name));
    }
    // The selected player's name; an unknown one is asked for and the request dropped.
    std::optional<std::string> selected_player_name() const {
        // A selected creature or other non-player is refused here, so no invitation goes out for
        // it.
        if (!at.selected || !qnet::is_player_guid(*at.selected) || !names) return std::nullopt;
        return names->resolve_unit(*at.selected, nullptr, commands);
    }
    const GroupState& g() const { return group.get(); }
    std::optional<std::string> raid_row_name(uint32_t n) const {
        const auto row = raid_row(g(), at, n);
        return row ? row_name(g(), *row, names) : std::nullopt;
    }
    // The player's own name comes from the cache, so without one this resolves nobody, not even a
    // roster member.
    std::optional<uint64_t> raid_named(std::string_view name) const {
        if (!names) return std::nullopt;
        return raid_guid_for_name(g().roster, at.self.has_value(), at.self.value_or(0), *names, name);
    }

    void operator()(const party::AcceptGroup&) const {
        send<Kind::GroupAccept>();
        // Cleared whether or not the command could be sent.
        group.edit().invite_from.reset();
    }
    void operator()(const party::DeclineGroup&) const {
        send<Kind::GroupDecline>();
        group.edit().invite_from.reset();
    }
    void operator()(const party::LeaveParty&) const { send<Kind::GroupLeave>(); }
    void operator()(const party::InviteByName& r) const { invite(r.name); }
    void operator()(const party::InviteToParty& r) const {
        std::optional<std::string> name;
        // Takes "target" or a party token; with any other text the name stays empty and no
        // invitation is sent.
        if (r.name == "target") name = selected_player_name();
        else if (const MemberEntry* m = member_for_token(g(), r.name)) name = m->name;
        if (name) invite(std::move(*name));
    }
    void operator()(const party::UninviteFromParty& r) const {
        if (const MemberEntry* m = member_for_token(g(), r.name)) send<Kind::GroupUninvite>(m->name);
    }
    void operator()(const party::PromoteToPartyLeader& r) const {
        if (const MemberEntry* m = member_for_token(g(), r.name)) send<Kind::GroupSetLeader>(m->guid);
    }
    void operator()(const party::SetLootMethod& r) const {
        const auto id = loot_method_id(r.method);
        if (!id) return;
        send<Kind::LootMethod>(uint32_t(*id), master_looter(g(), *id, r.second, at), loot_threshold(g(), r.third));
    }
    void operator()(const party::SetLootThreshold& r) const {
        const auto& loot = g().loot;
        // The command carries a whole loot rule, so the current method and master are sent along
        // with the new threshold; with no rule they are 3 and 0.
        send<Kind::LootMethod>(uint32_t(loot ? loot->method : kGroupLoot), loot ? loot->master : uint64_t{0},
                               r.threshold);
    }
    void operator()(const party::SetRaidTarget& r) const {
        const auto guid = mark_guid(g(), r.unit, at);
        if (!guid) return;
        if (r.icon != 0) {
            // The interface counts icons from 1 and the command from 0: icon 8 is sent as 7.
            send<Kind::SetRaidTarget>(uint8_t(r.icon - 1), *guid);
            return;
        }
        // Clearing: the icon the unit carries, if any, is set to nobody.
        const auto& marks = g().raid_targets;
        // The position in the table is already the command's icon number: a mark found at position
        // 3 is sent as 3 with GUID 0. The local table is not changed here.
        if (const auto it = std::ranges::find(marks, *guid); it != marks.end())
            send<Kind::SetRaidTarget>(uint8_t(it - marks.begin()), uint64_t{0});
    }
    void operator()(const party::ConvertToRaid&) const { send<Kind::GroupRaidConvert>(); }
    void operator()(const party::SetRaidSubgroup& r) const {
        // The range check comes first because group 0 would wrap to 255 in the conversion below; 1
        // to 8 are sent as 0 to 7.
        if (r.group < 1 || r.group > 8) return;
        if (auto name = raid_row_name(r.index)) send<Kind::GroupChangeSubGroup>(std::move(*name), uint8_t(r.group - 1));
    }
    void operator()(const party::SwapRaidSubgroup& r) const {
        // Both names must resolve before anything is sent. The player's own row needs its name in
        // the cache.
        auto first = raid_row_name(r.index1);
        auto second = raid_row_name(r.index2);
        if (first && second) send<Kind::GroupSwapSubGroup>(std::move(*first), std::move(*second));
    }
    void operator()(const party::PromoteByName& r) const {
        if (const auto guid = raid_named(r.name)) send<Kind::GroupSetLeader>(*guid);
    }
    void operator()(const party::SetAssistant& r) const {
        if (const auto guid = raid_named(r.name)) send<Kind::GroupAssistantLeader>(*guid, r.promote);
    }
    void operator()(const party::UninviteFromRaid& r) const {
        if (auto name = raid_row_name(r.index)) send<Kind::GroupUninvite>(std::move(*name));
    }
    void operator()(const party::DoReadyCheck&) const { send<Kind::ReadyCheckStart>(); }
    void operator()(const party::ConfirmReadyCheck& r) const { send<Kind::ReadyCheckAnswer>(r.ready); }
    void operator()(const party::RequestRaidInfo&) const { send<Kind::RequestRaidInfo>(); }
};

}  // namespace requests_detail

const MemberEntry* member_for_token(const GroupState& group, std::string_view token) {
    constexpr std::string_view kWord = "party";
    if (!token.starts_with(kWord)) return nullptr;
    std::string_view digits = token.substr(kWord.size());
    // from_chars accepts no plus sign, so one is removed by hand; "party+2" equals "party2", while
    // "party++2" still fails.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    uint32_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The end test rejects trailing text such as "party1x", and the error test covers signs and
    // numbers too large for n. Leading zeros pass, so "party02" is 2.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > 4)
        return nullptr;
    // The mask leaves out the assistant bit, so flags 0x81 and 0x01 count as the same sub-group.
    const uint8_t own = group.own_flags & 0x7F;
    // n is counted down on matching entries alone, since the && skips the decrement for other
    // sub-groups; for "party2" the second match brings it to 0.
    for (const MemberEntry& m : group.roster)
        if ((m.flags & 0x7F) == own && --n == 0) return &m;
    return nullptr;
}

std::optional<uint8_t> loot_method_id(std::string_view method) {
    // The position is the method's number, so the order must not change.
    constexpr std::string_view kMethods[] = {"freeforall", "roundrobin", "master", "group", "needbeforegreed"};
    for (size_t id = 0; id < std::size(kMethods); ++id)
        if (method == kMethods[id]) return uint8_t(id);
    return std::nullopt;
}

std::optional<uint64_t> raid_guid_for_name(const std::vector<MemberEntry>& roster, bool player_known, uint64_t player,
                                           const names::NameCache& names, std::string_view name) {
    // The player is tested first and wins over a roster entry of the same name; an uncached own
    // name moves on to the roster.
    if (player_known)
        if (const auto own = names.peek(player); own && quarnel_bytes::ascii_iequals(*own, name)) return player;
    for (const MemberEntry& m : roster)
        if (quarnel_bytes::ascii_iequals(m.name, name)) return m.guid;
    return std::nullopt;
}

bool apply_test_intent(GroupState& group, const PartyRequest& request, const RequestContext& at) {
    using requests_detail::Effect;
    // Read before the visit because the request may change the type. Checking both sides raises
    // the raid counter for a conversion into a raid as well as for a change that ends one.
    const bool was_raid = group.group_type == 1;
    const Effect effect = std::visit(requests_detail::TestIntent{group, at}, request.kind);
    // No counter moves here, and the false makes drain_party send the request.
    if (effect == Effect::Sent) return false;
    if (effect == Effect::Roster) {
        // Also raised when the lookup found nobody, since those paths return Roster as well.
        ++group.list_seq;
        if (was_raid || group.group_type == 1) ++group.raid_roster_seq;
    }
    return true;
}

void drain_party(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::ResMut<GroupState> group,
                 engine::Option<engine::Res<target::Selection>> selection,
                 engine::Option<engine::Res<names::NameCache>> names,
                 engine::Query<const net::Guid&, engine::With<net::SelfPlayer>> self_player,
                 engine::Option<engine::ResMut<net::NetCommands>> commands,
                 engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials) {
    // Returning before the take leaves the queue untouched for a later frame.
    if (!vm) return;
    std::vector<PartyRequest> requests = (*vm).bypass_change_detection().take_party_requests();
    if (requests.empty()) return;
    RequestContext at;
    // Takes the first match; with none, self stays empty and raid rows start at the roster's first
    // entry.
    for (auto [guid] : self_player) {
        at.self = guid.value;
        break;
    }
    if (selection) at.selected = (*selection)->target;
    // Holds references to the parameters and to at, so it must not outlive this call.
    const requests_detail::Outbox outbox{group, names ? &(*names).get() : nullptr,
                                         commands ? &(*commands).bypass_change_detection() : nullptr, tutorials, at};
    for (const PartyRequest& request : requests) {
        // synthetic is tested anew for each request because an earlier one may have changed the
        // group. For a real group the && stops before edit() is called.
        if (group.get().synthetic && apply_test_intent(group.edit(), request, at)) continue;
        std::visit(outbox, request.kind);
    }
}

}  // namespace quarnel_app::ui_party
