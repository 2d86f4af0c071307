/*
 * Turns one frame's hover result into a cursor kind, an unable mark and an attack fork. Control
 * enters at classify_cursor, which gathers the inputs; classify picks what is in front, resolves
 * it to a TargetView and hands it to one rule function for objects, corpses or units, and publish
 * compares the answer with the stored values. The rule functions dereference the player's
 * position, the hovered store and, for dead or attackable units, the player's store without
 * testing them, so they have to be reached through classify, whose view lambda checks all three.
 */
#include "quarnel_app/game/target/cursor_ladder.hpp"

#include <algorithm>
#include <array>

#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/game/target/cursor_sources.hpp"
#include "quarnel_formats/lock_type.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::target {

std::string_view kind_stem(CursorKind kind) {
    // The enum value is the index, so this order has to follow CursorKind: LootAll is 4 and sits
    // at position 4. A value past 16 falls back to "Point".
    static constexpr std::array<std::string_view, 17> kStems{
        "Point", "Attack", "Speak", "Pickup", "LootAll", "Interact", "Buy", "Inspect", "Trainer",
        "Taxi", "Skin", "Repair", "Mail", "Mine", "GatherHerbs", "PickLock", "Cast"};
    const auto i = size_t(kind);
    return i < kStems.size() ? kStems[i] : kStems[0];
}

std::string WorldCursor::stem() const {
    if (!unable || kind == CursorKind::Point) return std::string(kind_stem(kind));
    return "Unable" + std::string(kind_stem(kind));
}

}  // namespace quarnel_app::target

namespace quarnel_app::target::cursor_mode {

using lock::ObjectFields;

namespace detail {

constexpr uint32_t kPacified = 0x00020000;
constexpr uint32_t kSkinnable = 0x04000000;
constexpr float kCorpseReachBonus = 1.33333f;

float distance2(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The loot kind: LootAll when the auto-loot setting differs from Shift, Pickup when they agree.
CursorKind loot_kind(const CursorInputs& in) { return in.auto_loot != in.shift ? CursorKind::LootAll : CursorKind::Pickup; }

// The approach allowance: an out-of-range loot target is not unable while the click will walk there.
bool approach_allowed(const CursorInputs& in) {
    // Health that is missing refuses the allowance just as zero health does, so a player whose
    // fields have not filled in yet gets plain distance rules.
    if (!in.auto_interact || !in.player_position || !in.player) return false;
    const auto health = in.player->unit_health();
    return health && *health != 0 && !in.possessed && !in.control_lost;
}

// True means the object offers no action at all, and game_object then answers with the default
// Point rather than an unable cursor.
bool gate_refuses(uint32_t type, const ObjectFields& store, std::optional<uint8_t> reaction, bool own_channel,
                  bool queued_stone) {
    if (type == 21 || type > 30) return true;
    switch (type) {
        case 5: case 8: case 11: case 14: case 15: case 16: case 20: case 25: case 29: case 30: return true;
        default: break;
    }
    if (type == 17 && !own_channel) return true;
    // Type 6 turns the reaction rule round: a known reaction passes only when it is 1, while the
    // other types need at least 2. An unknown reaction refuses neither.
    if (type == 6 && reaction && *reaction != 1) return true;
    // This returns ahead of the reaction and flag tests, so for type 23 the queue answer alone
    // decides.
    if (type == 23) return queued_stone;
    if (type != 6 && reaction && *reaction < 2) return true;
    const uint32_t flags = store.gameobject_flags();
    if (flags & (0x01 | 0x10)) return true;
    // Flag 0x04 refuses only while dynamic flag 0x01 is clear: flags 0x04 with dynamic 0x01 pass,
    // but flags 0x14 were already refused above for 0x10.
    return (flags & 0x04) && !(store.gameobject_dynamic_flags() & 0x01);
}

CursorKind lock_cursor(const std::string* name) {
    if (!name) return CursorKind::Interact;
    if (*name == "Mine") return CursorKind::Mine;
    if (*name == "GatherHerbs") return CursorKind::GatherHerbs;
    if (*name == "PickLock") return CursorKind::PickLock;
    return CursorKind::Interact;
}

Classified game_object(const CursorInputs& in, const HoveredObject& hovered, const TargetView& t) {
    const ObjectFields& store = *t.store;
    // The callbacks in the inputs may be left empty, and calling an empty std::function throws, so
    // each is tested before use.
    const std::optional<uint8_t> reaction = in.go_reaction ? in.go_reaction(store) : std::nullopt;
    const go_templates::GoTemplate* tmpl = nullptr;
    bool own_channel = false, queued_stone = false;
    if (hovered.object) {
        if (in.go_template) tmpl = in.go_template(*hovered.object);
        own_channel = in.own_channel && in.own_channel(*hovered.object);
        queued_stone = in.queued_stone && in.queued_stone(*hovered.object);
    }
    const uint32_t type = store.gameobject_type_id();
    if (gate_refuses(type, store, reaction, own_channel, queued_stone)) return {};

    CursorKind kind = CursorKind::Interact;
    const lock::LockSlots* slots = nullptr;
    if (tmpl && tmpl->lock_id != 0 && in.locks && in.lock_types) {
        slots = in.locks->slots(tmpl->lock_id);
        // Only the first slot's index chooses the cursor. Without a template, lock id or catalog,
        // slots stays null and the lock verdict below is skipped, leaving distance to decide.
        if (slots) kind = lock_cursor(in.lock_types->cursor_name((*slots)[0].index));
    }
    // The type overrides come after the lock's choice and replace it, so a locked object of type 9
    // still shows Inspect and cannot take the PickLock return below.
    if (type == 18 || type == 19 || type == 28) kind = CursorKind::Mail;
    if (type == 9) kind = CursorKind::Inspect;

    if (slots) {
        const uint32_t state = t.anim_state ? *t.anim_state : store.gameobject_state().value_or(0);
        const lock::GoLockFacts facts = lock::go_facts(&store, state);
        std::optional<uint32_t> first;
        const lock::LockVerdict verdict = lock::resolve_lock(*slots, slots->size(), in.lock_inputs, facts, first);
        // A PickLock cursor returns before the verdict and the distance are consulted, so it is
        // never marked unable.
        if (kind == CursorKind::PickLock) return {false, CursorKind::PickLock, false};
        if ((store.gameobject_flags() & 0x02) && verdict.kind == lock::LockVerdict::Kind::Refused) return {true, kind, false};
    }
    // Distances are compared squared, which spares a square root; an object exactly at the limit
    // still counts as in reach.
    const float limit = type == 17 ? kFishingReach2 : type == 7 ? kChairReach2 : kInteractReach2;
    return {distance2(t.position, *in.player_position) > limit, kind, false};
}

Classified corpse(const CursorInputs& in, const Hovered& hovered, const TargetView& t, bool approach) {
    const float d2 = distance2(t.position, *in.player_position);
    if (t.store->corpse_lootable()) {
        const bool own_window = in.loot_latch && hovered.corpse && *in.loot_latch == *hovered.corpse;
        // At 6 yards the squared distance is 36, past 25, so the corpse is unable unless its own
        // loot window is open or the click may walk there.
        return {!own_window && d2 > kLootReach2 && !approach, loot_kind(in), false};
    }
    if (t.store->corpse_pvp_insignia() && in.knows_insignia) return {d2 > kLootReach2, CursorKind::Skin, false};
    return {};
}

// The first matching bit wins, so the order is the priority. Flags 0x0006 with quest status 2 give
// Speak; with status 1, or none, the second test fails and 0x0004 gives Pickup.
CursorKind service_kind(uint32_t npc, std::optional<uint8_t> quest_status) {
    if (npc & 0x0001) return CursorKind::Speak;
    if ((npc & 0x0002) && quest_status && *quest_status >= 2) return CursorKind::Speak;
    if (npc & 0x0004) return CursorKind::Pickup;
    if (npc & 0x0008) return CursorKind::Taxi;
    if (npc & 0x0010) return CursorKind::Trainer;
    if (npc & (0x0020 | 0x0040)) return CursorKind::Speak;
    if (npc & 0x0080) return CursorKind::Interact;
    if (npc & 0x0100) return CursorKind::Buy;
    if (npc & (0x0200 | 0x0400 | 0x0800)) return CursorKind::Speak;
    if (npc & 0x1000) return CursorKind::Buy;
    if (npc & 0x2000) return CursorKind::Speak;
    return CursorKind::Point;
}

Classified unit(const CursorInputs& in, const Hovered& hovered, const TargetView& t, bool approach) {
    const ObjectFields& u = *t.store;
    const float d2 = distance2(t.position, *in.player_position);
    if (u.unit_is_dead()) {
        // Reaches of 1.5 and 1.5 sum with the bonus to 4.33, which is raised to 5; reaches of 3
        // and 1.5 give 5.83 and stay.
        const float reach = std::max(u.unit_combat_reach() + in.player->unit_combat_reach() + kCorpseReachBonus, 5.0f);
        const bool beyond = d2 > reach * reach;
        // Loot is tested before skinning, so a corpse that allows both shows the loot cursor
        // first. Skinning ignores the approach allowance.
        if (u.unit_lootable()) return {beyond && !approach, loot_kind(in), false};
        if ((u.unit_flags() & kSkinnable) && in.knows_skinning) return {beyond, CursorKind::Skin, false};
        return {};
    }
    if (in.can_interact && in.can_interact(u)) {
        const std::optional<uint8_t> status =
            hovered.unit && in.quest_status ? in.quest_status(*hovered.unit) : std::nullopt;
        return {d2 > kInteractReach2, service_kind(u.unit_npc_flags(), status), false};
    }
    if (in.can_attack && in.can_attack(u)) {
        if (player_attack_legs(*in.player, in.control_lost)) return {d2 > kAttackReach2, CursorKind::Attack, true};
        return {false, CursorKind::Point, true};
    }
    return {};
}

}  // namespace detail

bool player_attack_legs(const ObjectFields& player, bool control_lost) {
    if (player.is_dead_or_ghost() || player.unit_mount_display_id() != 0) return false;
    return (player.unit_flags() & detail::kPacified) == 0 && !control_lost;
}

Classified classify(const CursorInputs& in, const Hovered& hovered, const HoveredObject& object) {
    const bool approach = detail::approach_allowed(in);
    auto view = [&](engine::Entity e) -> std::optional<TargetView> {
        if (!in.target || !in.player || !in.player_position) return std::nullopt;
        auto t = in.target(e);
        if (!t || !t->store) return std::nullopt;
        return t;
    };
    // An unselectable hit counts as something in front: when it is no farther than the object, the
    // object is not offered and the function ends at the plain Point. The strict comparison gives
    // ties to the unit or corpse.
    const bool nothing_else = !hovered.unit_entity && !hovered.corpse_entity && !hovered.unselectable;
    if (object.entity && (nothing_else || hovered.distance > object.distance)) {
        const auto t = view(*object.entity);
        return t ? detail::game_object(in, object, *t) : Classified{};
    }
    if (hovered.corpse_entity) {
        const auto t = view(*hovered.corpse_entity);
        return t ? detail::corpse(in, hovered, *t, approach) : Classified{};
    }
    if (hovered.unit_entity) {
        const auto t = view(*hovered.unit_entity);
        return t ? detail::unit(in, hovered, *t, approach) : Classified{};
    }
    return {};
}

void publish(const Classified& c, WorldCursor& cursor, AttackFork& fork, bool& cursor_changed, bool& fork_changed) {
    const WorldCursor next{c.unable, c.kind};
    cursor_changed = !(cursor == next);
    if (cursor_changed) cursor = next;
    fork_changed = fork.value != c.fork;
    if (fork_changed) fork.value = c.fork;
}

void classify_cursor(engine::Res<Hovered> hovered, engine::Res<HoveredObject> object, CursorSources sources,
                     engine::ResMut<WorldCursor> cursor, engine::ResMut<AttackFork> fork) {
    const Classified c = classify(sources.inputs(), *hovered, *object);
    // The comparison runs on copies so that edit() is reached only for a value that really
    // changed.
    WorldCursor next_cursor = cursor.get();
    AttackFork next_fork = fork.get();
    bool cursor_changed = false, fork_changed = false;
    publish(c, next_cursor, next_fork, cursor_changed, fork_changed);
    if (cursor_changed) cursor.edit() = next_cursor;
    if (fork_changed) fork.edit() = next_fork;
}

}  // namespace quarnel_app::target::cursor_mode
