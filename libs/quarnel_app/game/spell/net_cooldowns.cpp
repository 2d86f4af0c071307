/*
 * Routes cooldown events to the player's or the pet's list, and feeds item cooldowns, aura
 * durations and spell modifiers to their own stores. For the shared cooldown kinds,
 * on_cooldown_packet reads the GUID from the event, cooldown_target picks the list, and
 * apply_cooldown_message changes it according to the event's kind. Events whose unit or item
 * cannot be resolved are dropped without an error. Times are stamped with the local clock as the
 * handler runs.
 */
#include "quarnel_app/game/spell/net_cooldowns.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_aura/durations.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_protocol/messages/spells.hpp"

namespace quarnel_app::spell::net {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using cooldowns::Cooldowns;
using cooldowns::Instant;

namespace detail {

// A null result means no catalog data for the spell; the cooldown is still passed on to the list
// with that null row.
const quarnel_formats::spells::SpellDisplay* row(const ui_action::Spells* spells, uint32_t id) {
    return spells ? spells->get(id) : nullptr;
}

// The GUID a cooldown message is about; none for other kinds.
std::optional<uint64_t> cooldown_guid(const SessionEvent& event) {
    if (const auto* m = event.get<msg::spells::SpellCooldowns>()) return m->caster;
    if (const auto* m = event.get<msg::spells::CooldownEvent>()) return m->guid;
    if (const auto* m = event.get<msg::ClearCooldown>()) return m->guid;
    if (const auto* m = event.get<msg::spells::CooldownCheat>()) return m->guid;
    return std::nullopt;
}

// A held cooldown of the spell starts counting now: the spell stopped being active.
void release_held(Cooldowns& list, uint32_t spell, Instant now) {
    bool changed = false;
    for (cooldowns::Record& r : list.records) {
        // Records of this spell that are already running are skipped, so a repeated event does not
        // restart them. A record held since second 10 and released at second 14 counts both its
        // own and its category time from 14; a second event at 15 finds nothing on hold.
        if (r.spell != spell || !r.on_hold) continue;
        r.own.start = now;
        r.category_timer.start = now;
        r.on_hold = false;
        changed = true;
    }
    // The revision rises once per call, however many records were released, and stays put when
    // none was.
    if (changed) ++list.revision;
}

}  // namespace detail

Cooldowns* cooldown_target(uint64_t guid, const std::optional<uint64_t>& self, Cooldowns& player,
                           ui_pet::PetBar& pet) {
    if (self && *self == guid) return &player;
    // A pet GUID of 0 counts as no pet; without that test, a message about GUID 0 would land in
    // the pet's list. The player is matched first, and an unknown player GUID matches nothing.
    if (pet.pet_guid != 0 && pet.pet_guid == guid) return &pet.pet_cooldowns;
    return nullptr;
}

// The GUID is not checked again here, so the caller must have picked the list that belongs to the
// event. Kinds outside the four cases leave the list as it is.
void apply_cooldown_message(const SessionEvent& event, Cooldowns& list, const ui_action::Spells* spells, Instant now) {
    switch (event.kind()) {
        case K::SpellCooldowns:
            if (const auto* m = event.get<msg::spells::SpellCooldowns>()) {
                engine::log::debug("net: spell cooldowns for {:#x} — {} pair(s)", m->caster, m->cooldowns.size());
                for (const auto& [spell, ms] : m->cooldowns)
                    list.apply_wire_cooldown(spell, ms, detail::row(spells, spell), now);
            }
            break;
        case K::CooldownEvent:
            if (const auto* m = event.get<msg::spells::CooldownEvent>()) {
                engine::log::debug("net: cooldown event — spell {} on {:#x}", m->spell, m->guid);
                detail::release_held(list, m->spell, now);
            }
            break;
        case K::ClearCooldown:
            if (const auto* m = event.get<msg::ClearCooldown>()) {
                engine::log::debug("net: clear cooldown — spell {} on {:#x}", m->spell, m->guid);
                list.clear_spell(m->spell);
            }
            break;
        case K::CooldownCheat:
            if (const auto* m = event.get<msg::spells::CooldownCheat>()) {
                engine::log::debug("net: cooldown cheat (wipe) for {:#x}", m->guid);
                list.wipe();
            }
            break;
        default: break;
    }
}

void on_cooldown_packet(engine::In<SessionEvent> e, engine::Res<quarnel_app::net::SelfGuid> self,
                        engine::Option<engine::Res<ui_action::Spells>> spells, engine::ResMut<Cooldowns> cooldowns,
                        engine::ResMut<ui_pet::PetBar> pet) {
    const auto guid = detail::cooldown_guid(*e);
    // Stops events of other kinds before either list is opened for editing.
    if (!guid) return;
    Cooldowns* list = cooldown_target(*guid, self->guid, cooldowns.edit(), pet.edit());
    if (!list) return;
    // The time is read once, so all pairs of a SpellCooldowns message start together.
    apply_cooldown_message(*e, *list, spells ? &(*spells).get() : nullptr, cooldowns::Clock::now());
}

void on_item_cooldown(engine::In<SessionEvent> e, engine::Res<quarnel_app::net::GuidIndex> index,
                      engine::Query<const quarnel_app::net::ObjectStore&> stores, engine::ResMut<Cooldowns> cooldowns) {
    Cooldowns& list = cooldowns.edit();
    const auto* m = e->get<msg::spells::ItemCooldown>();
    if (!m) return;
    engine::log::debug("net: item cooldown — item {:#x} spell {}", m->item, m->spell);
    // The message names the item by GUID, but the record needs its entry, which is read from the
    // object's fields. An item with no entity, no object store or no entry yet gets no cooldown.
    const auto entity = index->find(m->item);
    if (!entity) return;
    const auto store = stores.get(*entity);
    if (!store) return;
    const auto entry = std::get<0>(*store).fields.object_entry();
    if (!entry) return;
    list.apply_wire_item_cooldown(*entry, m->spell, cooldowns::Clock::now());
}

void on_aura_duration(engine::In<SessionEvent> e, engine::ResMut<ui_aura::AuraDurations> durations,
                      engine::Option<engine::Res<engine::RealTime>> real) {
    const auto* m = e->get<msg::spells::UpdateAuraDuration>();
    if (!m) return;
    // The stamp is in seconds of the real clock, or 0.0 when that resource is absent.
    durations.edit().set(m->slot, m->duration_ms, real ? real->elapsed_secs_f64() : 0.0);
}

void on_spell_modifier(engine::In<SessionEvent> e, engine::ResMut<mods::SpellModifiers> modifiers) {
    const auto* m = e->get<msg::spells::SpellModifier>();
    if (!m) return;
    // The first argument means flat, the reverse of the message's flag: percent true is passed as
    // false.
    modifiers.edit().set(!m->percent, m->effect_index, m->operation, m->value);
}

}  // namespace quarnel_app::spell::net
