/*
 * Condenses the inputs of the spell tooltips into one snapshot per frame, compares it with the
 * previous one and finds the recorded views that read something that changed. Seen::of and
 * PetSeen::of take the snapshots, Changes::between and Changes::with_reagents turn two states into
 * masks and id lists, and Deps::hit_by matches those against what a view recorded. The invalidate
 * functions then move the ids of hit entries out of the feed's maps into rebuild lists. Nothing is
 * remembered here between calls; the caller stores the snapshots.
 */
#include "quarnel_app/interface/ui_tooltip/spell_deps.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::ui_tooltip::spell_feed {

namespace deps_detail {

// Forward, strafe left, strafe right, falling.
constexpr uint32_t kLeewayMoves = 0x200D;
constexpr uint32_t kTemplateUnusable = 0x10;

// With a walk speed of 2.5 a unit has to move faster than 5.0, so 7.0 counts and 5.0 does not.
// Flags of 0x2 alone share no bit with 0x200D, and then the speed is not looked at.
bool moving_fast(const RangeFacts& unit) {
    // Written as "not at most twice" so that an undefined speed counts as fast.
    return (unit.move_flags & kLeewayMoves) != 0 && !(unit.speed <= 2.0f * unit.walk_speed);
}

// Comparing bits makes an undefined value equal to itself when its bits are the same; with a plain
// float comparison it would differ in every frame and keep dropping the views. The price is that
// 0.0 and -0.0 count as different.
bool float_differs(float a, float b) { return std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b); }

bool optional_float_differs(const std::optional<float>& a, const std::optional<float>& b) {
    if (a.has_value() != b.has_value()) return true;
    return a && float_differs(*a, *b);
}

EquipSlot equip_slot(const ObjectFields& player, uint8_t slot, const items::Items& items,
                     const ::quarnel_app::net::Objects& objects) {
    const auto guid = player.player_inv_slot(slot);
    if (!guid || *guid == 0) return {};
    const auto* store = objects.object(*guid);
    const auto entry = store ? store->fields.object_entry() : std::nullopt;
    const auto* info = entry ? items.template_cached(*entry) : nullptr;
    // Unknown is kept apart from Empty and Known, so the slot compares as changed once its
    // template reaches the cache, and the views that read it are built again.
    if (!info) return EquipSlot{.state = EquipSlot::Unknown};
    const auto durability = store->fields.item_durability();
    const auto max_durability = store->fields.item_max_durability();
    // An item with durability 0 of 50 is broken; one with 0 of 0, or with either value unreadable,
    // is not.
    return EquipSlot{.state = EquipSlot::Known,
                     .template_flag = (info->flags & kTemplateUnusable) != 0,
                     .broken = durability && *durability == 0 && max_durability && *max_durability != 0,
                     .item_class = info->class_,
                     .item_subclass = info->subclass};
}

uint32_t equipment_changes(const std::optional<std::array<EquipSlot, kEquipSlots>>& a,
                           const std::optional<std::array<EquipSlot, kEquipSlots>>& b) {
    if (!a && !b) return 0;
    if (!a || !b) return kAllEquipSlots;
    uint32_t bits = 0;
    // A change in slots 15 and 16 gives 0x8000 | 0x10000 = 0x18000, the value of kHandSlots.
    for (uint8_t s = 0; s < kEquipSlots; ++s)
        if ((*a)[s] != (*b)[s]) bits |= uint32_t{1} << s;
    return bits;
}

// One of the ids the view read is among the changed ones.
template <class T>
bool shares(const std::vector<T>& changed, const std::vector<uint32_t>& read) {
    return std::ranges::any_of(read, [&](uint32_t id) {
        return std::ranges::any_of(changed, [&](T c) { return uint32_t{c} == id; });
    });
}

void move_all(DepsMap& map, std::vector<uint32_t>& ids) {
    for (const auto& [id, deps] : map) ids.push_back(id);
    map.clear();
}

void move_hit(DepsMap& map, const Changes& changes, std::vector<uint32_t>& ids) {
    // The predicate records the id just before its entry is erased, so no view loses its entry
    // without being queued.
    std::erase_if(map, [&](const auto& entry) {
        if (!entry.second.hit_by(changes)) return false;
        ids.push_back(entry.first);
        return true;
    });
}

}  // namespace deps_detail

std::optional<float> Chance::read(Kind chance, const ObjectFields& player) {
    switch (chance) {
        case Block: return player.player_block_percentage();
        case Dodge: return player.player_dodge_percentage();
        case Parry: return player.player_parry_percentage();
        case Crit: return player.player_crit_percentage();
    }
    return std::nullopt;
}

bool melee_leeway(const RangeFacts& unit, const std::optional<RangeFacts>& target) {
    return target && deps_detail::moving_fast(unit) && deps_detail::moving_fast(*target);
}

Seen Seen::of(const ObjectFields* player, std::optional<std::string> home_name, const RangeFacts& caster,
              const std::optional<RangeFacts>& target, const items::Items& items,
              const ::quarnel_app::net::Objects& objects) {
    Seen s;
    s.home_name = std::move(home_name);
    s.target_present = target.has_value();
    s.target_reach = target ? target->combat_reach : 0.0f;
    s.caster_reach = caster.combat_reach;
    s.leeway = melee_leeway(caster, target);
    // Without a player the home name, reaches and leeway are already filled in, while chances,
    // skills, numbers and equipment keep their defaults.
    if (!player) return s;
    for (uint8_t c = 0; c < Chance::kCount; ++c) s.chances[c] = Chance::read(Chance::Kind(c), *player);
    s.skills = spell::skill_snapshot(player);
    s.level = player->unit_level().value_or(0);
    s.base_mana = player->unit_base_mana().value_or(0);
    s.base_health = player->unit_base_health().value_or(0);
    s.ranged_attack_time = player->unit_ranged_attack_time().value_or(0);
    // Having the array at all tells a player with empty slots from no player, which
    // equipment_changes treats as a change of every slot.
    auto& equipment = s.equipment.emplace();
    for (uint8_t slot = 0; slot < kEquipSlots; ++slot)
        equipment[slot] = deps_detail::equip_slot(*player, slot, items, objects);
    s.disarmed = items::is_disarmed(*player);
    s.form = player->unit_shapeshift_form();
    return s;
}

PetSeen PetSeen::of(std::optional<uint64_t> pet, const ObjectFields* fields, const RangeFacts& facts,
                    const std::optional<RangeFacts>& target) {
    PetSeen s;
    s.pet = pet;
    s.target_present = target.has_value();
    s.target_reach = target ? target->combat_reach : 0.0f;
    s.reach = facts.combat_reach;
    s.leeway = melee_leeway(facts, target);
    if (fields) {
        s.level = fields->unit_level().value_or(0);
        s.base_mana = fields->unit_base_mana().value_or(0);
        s.base_health = fields->unit_base_health().value_or(0);
        s.form = fields->unit_shapeshift_form();
    }
    return s;
}

bool PetSeen::differs(const PetSeen& o) const {
    using deps_detail::float_differs;
    if (pet.has_value() != o.pet.has_value() || (pet && *pet != *o.pet)) return true;
    if (target_present != o.target_present || (target_present && float_differs(target_reach, o.target_reach)))
        return true;
    return float_differs(reach, o.reach) || leeway != o.leeway || level != o.level || base_mana != o.base_mana ||
           base_health != o.base_health || form != o.form;
}

ReagentMemory reread_reagents(const ReagentMemory& stored, const ObjectFields* player,
                              const ::quarnel_app::net::Objects& objects, const items::Items& items,
                              ::quarnel_app::net::NetCommands* commands) {
    ReagentMemory now;
    for (const auto& [entry, old] : stored) {
        const bool known = items.template_of(entry, 0, commands) != nullptr;
        const uint32_t carried =
            player ? ui_items::count_of(*player, objects, entry, ui_items::Scope::carried()) : 0;
        now.emplace(entry, ReagentState{carried, known});
    }
    return now;
}

// invalidate returns early on this answer, so a field added to Changes has to be tested here too
// or its changes would be lost.
bool Changes::none() const {
    return skill_lines.empty() && reagents.empty() && mods == 0 && equip == 0 && stats == 0 && !family && !home &&
           !form && !range && !disarmed && chances == 0;
}

// Fills in what the two snapshots can tell; reagents, mods and family stay at their defaults and
// are set by with_reagents and by the feed's modifier comparison.
Changes Changes::between(const Seen& a, const Seen& b) {
    using deps_detail::float_differs;
    Changes c;
    c.home = a.home_name != b.home_name;
    for (uint8_t i = 0; i < Chance::kCount; ++i)
        if (deps_detail::optional_float_differs(a.chances[i], b.chances[i])) c.chances |= uint8_t(1u << i);
    c.range = float_differs(a.caster_reach, b.caster_reach) || a.leeway != b.leeway ||
              a.target_present != b.target_present ||
              (a.target_present && float_differs(a.target_reach, b.target_reach));
    if (a.level != b.level) c.stats |= kStatLevel;
    if (a.base_mana != b.base_mana) c.stats |= kStatBaseMana;
    if (a.base_health != b.base_health) c.stats |= kStatBaseHealth;
    if (a.ranged_attack_time != b.ranged_attack_time) c.stats |= kStatRangedAttackTime;
    c.equip = deps_detail::equipment_changes(a.equipment, b.equipment);
    c.disarmed = a.disarmed != b.disarmed;
    c.form = a.form != b.form;
    if (a.skills != b.skills) c.skill_lines = changed_skill_lines(a.skills, b.skills);
    return c;
}

Changes Changes::with_reagents(Changes changes, const ReagentMemory& stored, const ReagentMemory& now) {
    changes.reagents.clear();
    // Walking the ordered map yields ascending ids. If 5 were carried and now 4 are, the entry is
    // listed; so is one whose count is the same but whose template has become known.
    for (const auto& [entry, state] : now) {
        const auto it = stored.find(entry);
        if (it == stored.end() || it->second != state) changes.reagents.push_back(entry);
    }
    return changes;
}

void Deps::add_skill_line(uint32_t line) {
    if (std::ranges::find(skill_lines, line) == skill_lines.end()) skill_lines.push_back(line);
}

void Deps::add_reagent(uint32_t entry) {
    if (std::ranges::find(reagents, entry) == reagents.end()) reagents.push_back(entry);
}

// Masks are matched bit by bit: a view that read slots 15 and 16 (0x18000) is hit by a change of
// slot 15 (0x8000) but not by one of slot 4 (0x10). The family flag is not looked at here, because
// invalidate handles it before asking.
bool Deps::hit_by(const Changes& c) const {
    return (c.home && home) || (c.form && form) || (c.range && range) || (chances & c.chances) != 0 ||
           (equip & c.equip) != 0 || (c.disarmed && disarmed) || (stats & c.stats) != 0 || (mods & c.mods) != 0 ||
           deps_detail::shares(c.skill_lines, skill_lines) || deps_detail::shares(c.reagents, reagents);
}

void invalidate(const Changes& changes, SpellFeedMemory& memory, std::vector<uint32_t>& player_ids,
                std::vector<uint32_t>& pet_ids) {
    if (changes.none()) return;
    if (changes.family) {
        deps_detail::move_all(memory.player_deps, player_ids);
        deps_detail::move_all(memory.pet_deps, pet_ids);
        return;
    }
    deps_detail::move_hit(memory.player_deps, changes, player_ids);
    // The pet views are checked against the same changes, so a pet view that recorded, say, a
    // modifier row is dropped too.
    deps_detail::move_hit(memory.pet_deps, changes, pet_ids);
}

// PetSeen::differs gives only yes or no, so there is no mask to pick single pet views by.
void invalidate_pet(SpellFeedMemory& memory, std::vector<uint32_t>& pet_ids) {
    deps_detail::move_all(memory.pet_deps, pet_ids);
}

}  // namespace quarnel_app::ui_tooltip::spell_feed
