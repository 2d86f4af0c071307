/*
 * Compares the auras read from the replicated object fields with the memo of what the interpreter
 * was last given, and stores only the lists that differ. feed_auras gets the interpreter and its
 * memo from seat, then reads each unit through fields_of and auras_of. Events are collected during
 * the comparison and fired after the last store, so a script handling one unit's event already
 * finds the new lists of the others.
 */
#include "quarnel_app/ui_unit/feeds.hpp"

#include <utility>

#include "engine/ecs/world.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/target/state.hpp"
#include "quarnel_app/ui_action/spells.hpp"
#include "quarnel_app/ui_party/group_state.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_unit {

namespace {

using quarnel_ui::script::UiScript;

constexpr size_t kPartySlots = 4;
// Slots 0 to 31 hold helpful auras, 32 and up harmful ones.
constexpr uint8_t kFirstDebuffSlot = 32;

// The installed interpreter and the memo of the feeds for it; none while no interpreter is installed.
struct FeedSeat {
    // The three pointers are set together or all null, so a check of vm covers the others. They
    // point into world resources, so a seat is taken afresh on each run and not kept.
    UiScript* vm = nullptr;
    UnitsMemo* memo = nullptr;
    UnitFeedMemos* memos = nullptr;
};

FeedSeat seat(engine::World& world) {
    UiScript* vm = ui_script::installed_vm(world);
    auto& memos = world.init_resource<UnitFeedMemos>();
    if (!vm) {
        (void)memos.memo.get_reset_for(nullptr);
        return {};
    }
    // The memo is looked up by the interpreter's session, so values sent to an earlier session do
    // not suppress the first send to a new one.
    return {vm, &memos.memo.get_reset_for_session(vm->session()).value, &memos};
}

// Gives 0 while no player is known; fields_of and feed_auras both read 0 as nobody.
uint64_t self_guid(engine::World& world) {
    const auto* self = world.res<net::SelfGuid>();
    return self && self->guid ? *self->guid : 0;
}

// Null when any step of the lookup fails: GUID 0, no index, no entity for the GUID, or no
// ObjectStore on it.
const net::ObjectFields* fields_of(engine::World& world, uint64_t guid) {
    if (guid == 0) return nullptr;
    const auto* index = world.res<net::GuidIndex>();
    const auto entity = index ? index->find(guid) : std::nullopt;
    const auto* store = entity ? world.get<net::ObjectStore>(*entity) : nullptr;
    return store ? &store->fields : nullptr;
}

// The party members of the player's own sub-group in roster order, at most four.
std::vector<uint64_t> party_members(engine::World& world) {
    // Skipped entries use up no place: slots holding the player, A and B give A and B, which
    // feed_auras then names party1 and party2.
    std::vector<uint64_t> out;
    if (const auto* group = world.res<ui_party::GroupState>())
        for (const auto* member : group->party_slots())
            if (member->guid != 0 && member->guid != self_guid(world) && out.size() < kPartySlots)
                out.push_back(member->guid);
    return out;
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
        // An aura whose spell is not in the catalog, or that comes before the catalog is there, is
        // still listed; only its name, texture and dispel type keep their defaults.
        if (const auto* spell = spells ? spells->get(slot.spell_id) : nullptr) {
            a.name = spell->name;
            a.texture = spell->icon;
            if (const auto* dispel = spells->catalog.dispel_name(*spell)) a.dispel_type = *dispel;
        }
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace

void feed_auras(engine::World& world) {
    const FeedSeat s = seat(world);
    if (!s.vm) return;
    std::vector<std::pair<std::string, std::optional<std::string>>> events;
    const uint64_t self = self_guid(world);
    // The memo is emptied along with the interpreter, so the clearing happens once and later runs
    // out of the world do nothing.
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
        // An empty memo differs even from an empty list, so the first run of a session stores the
        // auras and fires both events for a player who has none.
        if (s.memo->player_auras != auras) {
            s.vm->set_player_auras(auras);
            s.memo->player_auras = std::move(auras);
            events.emplace_back("UNIT_AURA", "player");
            events.emplace_back("PLAYER_AURAS_CHANGED", std::nullopt);
        }
    }
    // The other units the tokens follow, each under the first token that names it.
    const auto* selection = world.res<target::Selection>();
    const uint64_t target = selection && selection->target ? *selection->target : 0;
    const auto* target_fields = fields_of(world, target);
    const uint64_t target_target = target_fields ? target_fields->unit_target().value_or(0) : 0;
    std::vector<std::pair<uint64_t, std::string>> units = {{target, "target"}, {target_target, "targettarget"}};
    const auto members = party_members(world);
    for (size_t i = 0; i < members.size(); ++i) units.emplace_back(members[i], "party" + std::to_string(i + 1));
    std::map<uint64_t, std::vector<AuraState>> now;
    std::map<uint64_t, std::vector<std::string>> tokens;
    for (const auto& [guid, token] : units) {
        if (guid == 0 || guid == self) continue;
        // The token is noted before the check for a repeated GUID. If the target is also party1,
        // its auras are read once but both "target" and "party1" get a UNIT_AURA.
        tokens[guid].push_back(token);
        if (now.contains(guid)) continue;
        if (const auto* f = fields_of(world, guid)) now[guid] = auras_of(world, *f);
    }
    // Units that no token names any more, or whose fields are gone, are withdrawn from the
    // interpreter. erase returns the next iterator, so only the kept entries advance by hand.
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
        // The comparison and the store need the list intact, so it is moved into the memo last.
        if (it != s.memo->unit_auras.end() && it->second == list) continue;
        s.vm->set_unit_auras(guid, list);
        for (const auto& token : tokens[guid]) events.emplace_back("UNIT_AURA", token);
        s.memo->unit_auras[guid] = std::move(list);
    }
    for (auto& [name, unit] : events) {
        std::vector<quarnel_ui::script::types::ScriptValue> args;
        // PLAYER_AURAS_CHANGED carries no unit and is fired without arguments.
        if (unit) args.emplace_back(*unit);
        s.vm->fire_event(std::move(name), std::move(args));
    }
}

}  // namespace quarnel_app::ui_unit
