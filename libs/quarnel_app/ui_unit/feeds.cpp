#include "quarnel_app/ui_unit/feeds.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/ecs/world.hpp"
#include "quarnel_app/names/names.hpp"
#include "quarnel_app/net/objects.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/target/state.hpp"
#include "quarnel_app/ui_action/spells.hpp"
#include "quarnel_app/ui_party/group_state.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/ui_unit/plugin.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_app::ui_unit {

namespace feed_detail {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::types::ScriptValue;

constexpr std::array<std::string_view, 5> kPowerEvents = {"UNIT_MANA", "UNIT_RAGE", "UNIT_FOCUS", "UNIT_ENERGY",
                                                          "UNIT_HAPPINESS"};
constexpr size_t kPartySlots = 4;
constexpr uint8_t kFirstDebuffSlot = 32;
// The player flag bits of a resting place and of the account's play time, and the rest state a
// player is in before the server says otherwise (normal).
constexpr uint32_t kRestingFlag = 0x20;
constexpr uint32_t kPartialPlayTimeFlag = 0x1000;
constexpr uint32_t kNoPlayTimeFlag = 0x2000;
constexpr uint8_t kRestedStateId = 2;

void fire(UiScript& vm, const std::vector<UnitEvent>& events) {
    for (const auto& e : events) {
        std::vector<ScriptValue> args;
        if (e.unit) args.emplace_back(*e.unit);
        vm.fire_event(e.name, std::move(args));
    }
}

// The installed interpreter and the memo of the feeds for it; none while no interpreter is installed.
struct FeedSeat {
    UiScript* vm = nullptr;
    UnitsMemo* memo = nullptr;
};

FeedSeat seat(engine::World& world) {
    UiScript* vm = ui_script::installed_vm(world);
    auto& memos = world.init_resource<UnitFeedMemos>();
    if (!vm) {
        (void)memos.memo.get_reset_for(nullptr);
        return {};
    }
    return {vm, &memos.memo.get_reset_for_session(vm->session()).value};
}

uint64_t self_guid(engine::World& world) {
    const auto* self = world.res<net::SelfGuid>();
    return self && self->guid ? *self->guid : 0;
}

uint64_t target_guid(engine::World& world) {
    const auto* selection = world.res<target::Selection>();
    return selection && selection->target ? *selection->target : 0;
}

const net::ObjectFields* fields_of(engine::World& world, uint64_t guid) {
    if (guid == 0) return nullptr;
    const auto* index = world.res<net::GuidIndex>();
    const auto entity = index ? index->find(guid) : std::nullopt;
    const auto* store = entity ? world.get<net::ObjectStore>(*entity) : nullptr;
    return store ? &store->fields : nullptr;
}

// The unit's own target as its fields name it; 0 for none or a unit out of view.
uint64_t target_of(engine::World& world, uint64_t guid) {
    const auto* f = fields_of(world, guid);
    return f ? f->unit_target().value_or(0) : 0;
}

// The party members in roster order, at most four.
std::vector<uint64_t> party_members(engine::World& world) {
    std::vector<uint64_t> out;
    if (const auto* group = world.res<ui_party::GroupState>())
        for (const ui_party::MemberEntry* m : group->party_slots())
            if (m->guid != 0 && m->guid != self_guid(world) && out.size() < kPartySlots) out.push_back(m->guid);
    return out;
}

// Stores the token's snapshot when it differs from the one stored last; the events it calls for are
// appended.
void store_token(UiScript& vm, UnitsMemo& memo, const std::string& token, std::optional<UnitState> now,
                 std::vector<UnitEvent>& events) {
    auto [it, fresh] = memo.by_token.try_emplace(token);
    if (!fresh && it->second == now) return;
    auto more = unit_events(token, fresh ? std::nullopt : it->second, now);
    if (fresh && !now) more.clear();
    vm.set_unit(token, now);
    it->second = std::move(now);
    events.insert(events.end(), more.begin(), more.end());
}

// A party member out of view still answers: its GUID, its name and that it is in the group.
UnitState absent_member(uint64_t guid, const SnapshotSources& sources) {
    UnitState u;
    u.guid = guid;
    u.exists = true;
    u.is_player = true;
    if (sources.names) u.name = sources.names->peek(guid);
    return u;
}

std::vector<AuraState> auras_of(engine::World& world, const net::ObjectFields& fields) {
    std::vector<AuraState> out;
    const auto* spells = world.res<ui_action::Spells>();
    for (const auto& slot : fields.unit_auras()) {
        AuraState a;
        a.spell_id = slot.spell_id;
        a.helpful = slot.slot < kFirstDebuffSlot;
        a.cancelable = a.helpful;
        a.applications = slot.stack_count;
        if (const auto* spell = spells ? spells->get(slot.spell_id) : nullptr) {
            a.name = spell->name;
            a.texture = spell->icon;
            if (const auto* dispel = spells->catalog.dispel_name(*spell)) a.dispel_type = *dispel;
        }
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace feed_detail

std::vector<UnitEvent> unit_events(const std::string& token, const std::optional<UnitState>& before,
                                   const std::optional<UnitState>& now) {
    std::vector<UnitEvent> out;
    if (token == "target") {
        const uint64_t was = before ? before->guid : 0;
        const uint64_t is = now ? now->guid : 0;
        if (was != is || bool(before) != bool(now)) {
            out.push_back({"PLAYER_TARGET_CHANGED", std::nullopt});
            return out;
        }
    }
    if (!now) return out;
    const bool all = !before || before->guid != now->guid;
    const auto add = [&](std::string_view name, bool changed) {
        if (all || changed) out.push_back({std::string(name), token});
    };
    add("UNIT_NAME_UPDATE", before && before->name != now->name);
    add("UNIT_HEALTH", before && before->health != now->health);
    add("UNIT_MAXHEALTH", before && before->max_health != now->max_health);
    if (now->power_type < feed_detail::kPowerEvents.size())
        add(feed_detail::kPowerEvents[now->power_type],
            before && (before->power != now->power || before->max_power != now->max_power ||
                       before->power_type != now->power_type));
    add("UNIT_LEVEL", before && before->level != now->level);
    add("UNIT_FLAGS", before && (before->unit_flags != now->unit_flags || before->dynamic_flags != now->dynamic_flags));
    return out;
}

void feed_units(engine::World& world) {
    using namespace feed_detail;
    const FeedSeat s = seat(world);
    if (!s.vm) return;
    const SnapshotSources sources = snapshot_sources(world);
    const uint64_t self = self_guid(world);
    const uint64_t target = target_guid(world);
    const uint64_t target_target = target_of(world, target);

    // The token table first: the snapshots below are looked up through it.
    quarnel_ui::script::unit::UnitGuids guids;
    guids.player = self;
    guids.target = target;
    const auto members = party_members(world);
    for (size_t i = 0; i < members.size(); ++i) guids.party[i] = members[i];
    std::vector<uint64_t> followed = {self, target};
    followed.insert(followed.end(), members.begin(), members.end());
    for (uint64_t g : followed)
        if (g != 0 && fields_of(world, g)) guids.targets[g] = target_of(world, g);
    s.vm->set_unit_guids(guids);

    std::vector<UnitEvent> events;
    auto player = stored_unit_snapshot(world, self, sources);
    if (player) player->is_player = true;
    store_token(*s.vm, *s.memo, "player", std::move(player), events);
    store_token(*s.vm, *s.memo, "target", stored_unit_snapshot(world, target, sources), events);
    store_token(*s.vm, *s.memo, "targettarget", stored_unit_snapshot(world, target_target, sources), events);

    if (const auto* f = fields_of(world, self)) {
        const std::pair<uint32_t, uint32_t> xp{f->player_xp().value_or(0), f->player_next_level_xp().value_or(0)};
        if (s.memo->xp != xp) {
            s.memo->xp = xp;
            s.vm->set_player_xp(xp.first, xp.second);
            events.push_back({"PLAYER_XP_UPDATE", std::string("player")});
        }
        const uint32_t flags = f->player_flags();
        const std::tuple<uint8_t, uint32_t, bool> rest{f->player_rest_state().value_or(kRestedStateId),
                                                       f->player_rest_state_experience().value_or(0),
                                                       (flags & kRestingFlag) != 0};
        if (s.memo->rest != rest) {
            s.memo->rest = rest;
            s.vm->set_rest_state(std::get<0>(rest), std::get<1>(rest), std::get<2>(rest));
            events.push_back({"UPDATE_EXHAUSTION", std::nullopt});
        }
        const std::pair<bool, bool> play_time{(flags & kPartialPlayTimeFlag) != 0, (flags & kNoPlayTimeFlag) != 0};
        if (s.memo->play_time != play_time) {
            s.memo->play_time = play_time;
            s.vm->set_play_time(play_time.first, play_time.second);
        }
        const std::pair<uint8_t, uint64_t> combo{f->player_combo_points().value_or(0), f->player_combo_target()};
        if (s.memo->combo != combo) {
            s.memo->combo = combo;
            s.vm->set_combo_points(combo.first, combo.second);
            events.push_back({"PLAYER_COMBO_POINTS", std::nullopt});
        }
    }
    fire(*s.vm, events);
}

void feed_chain_units(engine::World& world) {
    using namespace feed_detail;
    const FeedSeat s = seat(world);
    if (!s.vm) return;
    const SnapshotSources sources = snapshot_sources(world);
    const std::vector<uint64_t> ends = s.vm->chain_end_guids();
    const std::set<uint64_t> listed(ends.begin(), ends.end());
    for (auto it = s.memo->by_guid.begin(); it != s.memo->by_guid.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        s.vm->set_unit_by_guid(it->first, std::nullopt);
        it = s.memo->by_guid.erase(it);
    }
    for (uint64_t guid : ends) {
        auto now = stored_unit_snapshot(world, guid, sources);
        const auto it = s.memo->by_guid.find(guid);
        if (!now) {
            if (it != s.memo->by_guid.end()) {
                s.vm->set_unit_by_guid(guid, std::nullopt);
                s.memo->by_guid.erase(it);
            }
            continue;
        }
        if (it != s.memo->by_guid.end() && it->second == *now) continue;
        s.vm->set_unit_by_guid(guid, *now);
        s.memo->by_guid[guid] = std::move(*now);
    }
}

void feed_party(engine::World& world) {
    using namespace feed_detail;
    const FeedSeat s = seat(world);
    if (!s.vm) return;
    const SnapshotSources sources = snapshot_sources(world);
    const auto members = party_members(world);
    std::vector<UnitEvent> events;
    for (size_t i = 0; i < kPartySlots; ++i) {
        std::optional<UnitState> now;
        if (i < members.size()) {
            now = stored_unit_snapshot(world, members[i], sources);
            if (!now) now = absent_member(members[i], sources);
        }
        store_token(*s.vm, *s.memo, "party" + std::to_string(i + 1), std::move(now), events);
    }
    PartyState party;
    party.own_guid = sources.self;
    for (uint64_t g : members) {
        quarnel_ui::script::party::PartyMemberInfo m;
        m.guid = g;
        if (sources.names) m.name = sources.names->peek(g).value_or("");
        party.members.push_back(std::move(m));
    }
    if (s.memo->party != party) {
        const bool roster_changed = !s.memo->party || s.memo->party->members != party.members;
        s.vm->set_party(party);
        s.memo->party = std::move(party);
        if (roster_changed) events.insert(events.begin(), UnitEvent{"PARTY_MEMBERS_CHANGED", std::nullopt});
    }
    fire(*s.vm, events);
}

void feed_auras(engine::World& world) {
    using namespace feed_detail;
    const FeedSeat s = seat(world);
    if (!s.vm) return;
    std::vector<UnitEvent> events;
    const uint64_t self = self_guid(world);
    if (self == 0) {
        // Out of the world: nothing of the last session stays readable.
        if (s.memo->player_auras || !s.memo->unit_auras.empty()) {
            s.vm->clear_auras();
            s.vm->set_tracking(std::nullopt);
            s.memo->player_auras.reset();
            s.memo->unit_auras.clear();
        }
        return;
    }
    if (const auto* f = fields_of(world, self)) {
        auto auras = auras_of(world, *f);
        if (s.memo->player_auras != auras) {
            s.vm->set_player_auras(auras);
            s.memo->player_auras = std::move(auras);
            events.push_back({"UNIT_AURA", std::string("player")});
            events.push_back({"PLAYER_AURAS_CHANGED", std::nullopt});
        }
    }
    // The other units the tokens follow, each under the first token that names it.
    const uint64_t target = target_guid(world);
    std::vector<std::pair<uint64_t, std::string>> units = {{target, "target"},
                                                           {target_of(world, target), "targettarget"}};
    const auto members = party_members(world);
    for (size_t i = 0; i < members.size(); ++i) units.emplace_back(members[i], "party" + std::to_string(i + 1));
    std::map<uint64_t, std::vector<AuraState>> now;
    std::map<uint64_t, std::vector<std::string>> tokens;
    for (const auto& [guid, token] : units) {
        if (guid == 0 || guid == self) continue;
        tokens[guid].push_back(token);
        if (now.contains(guid)) continue;
        if (const auto* f = fields_of(world, guid)) now[guid] = auras_of(world, *f);
    }
    for (auto it = s.memo->unit_auras.begin(); it != s.memo->unit_auras.end();) {
        if (now.contains(it->first)) {
            ++it;
            continue;
        }
        s.vm->set_unit_auras(it->first, std::nullopt);
        it = s.memo->unit_auras.erase(it);
    }
    for (auto& [guid, list] : now) {
        const auto it = s.memo->unit_auras.find(guid);
        if (it != s.memo->unit_auras.end() && it->second == list) continue;
        s.vm->set_unit_auras(guid, list);
        for (const auto& token : tokens[guid]) events.push_back({"UNIT_AURA", token});
        s.memo->unit_auras[guid] = std::move(list);
    }
    fire(*s.vm, events);
}

}  // namespace quarnel_app::ui_unit
