// The server's cooldown, aura-duration and spell-modifier messages fed into their stores: the
// player's or the pet's cooldown list, the aura slots' remaining times and the spell modifiers.
// The spell plug-in registers these handlers. Inside `quarnel_app::spell`, `net` names this module
// once it is declared, so the sources that open it build outside the library's unity batches.
#pragma once

#include <cstdint>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
// Spell headers that name the root `net` come before this module opens `spell::net`.
#include "quarnel_app/session/spell/mods.hpp"

namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::ui_pet {
struct PetBar;
}
namespace quarnel_app::ui_aura {
struct AuraDurations;
}

namespace quarnel_app::spell::net {

using quarnel_protocol::events::SessionEvent;

// The list a cooldown message about `guid` addresses: the player's when the GUID is the player's,
// else the pet's when it is the pet's, else none.
cooldowns::Cooldowns* cooldown_target(uint64_t guid, const std::optional<uint64_t>& self, cooldowns::Cooldowns& player,
                                      ui_pet::PetBar& pet);

// One of the four cooldown messages applied to its list (the pure core of `on_cooldown_packet`).
void apply_cooldown_message(const SessionEvent& event, cooldowns::Cooldowns& list, const ui_action::Spells* spells,
                            cooldowns::Instant now);

// SpellCooldowns, CooldownEvent, ClearCooldown and CooldownCheat, for the player or the pet.
void on_cooldown_packet(engine::In<SessionEvent> e, engine::Res<quarnel_app::net::SelfGuid> self,
                        engine::Option<engine::Res<ui_action::Spells>> spells,
                        engine::ResMut<cooldowns::Cooldowns> cooldowns, engine::ResMut<ui_pet::PetBar> pet);
// ItemCooldown: a fixed 30-second record for the item's entry, when the item is known.
void on_item_cooldown(engine::In<SessionEvent> e, engine::Res<quarnel_app::net::GuidIndex> index,
                      engine::Query<const quarnel_app::net::ObjectStore&> stores,
                      engine::ResMut<cooldowns::Cooldowns> cooldowns);
// AuraDuration: the slot's remaining time, stamped on the real clock.
void on_aura_duration(engine::In<SessionEvent> e, engine::ResMut<ui_aura::AuraDurations> durations,
                      engine::Option<engine::Res<engine::RealTime>> real);
// SpellModifier: one flat or percentage modifier.
void on_spell_modifier(engine::In<SessionEvent> e, engine::ResMut<mods::SpellModifiers> modifiers);

}  // namespace quarnel_app::spell::net
